#pragma once
// The border to the phone's Java side, as the game sees it: create a Java object by class name,
// call its methods with text arguments (some return text), and let the Java side call a method
// of a named scene object with one text argument. On this desktop build the Java classes are
// stand-ins written in C++ and registered by class name (framework/native/desktop_sdk.h); the
// calls back into the game are queued and delivered on the main thread at the start of the
// next frame, as the phone's interop delivers them, never inside the call that caused them.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace interop {

/// A Java object: answers calls by method name with text arguments.
class JavaObject {
 public:
  virtual ~JavaObject() = default;
  /// The object's Java class name.
  virtual std::string_view ClassName() const = 0;
  /// Calls a method that returns nothing.
  virtual void Call(std::string_view method, const std::vector<std::string>& args) = 0;
  /// Calls a method that returns text (empty when the method returns nothing).
  virtual std::string CallString(std::string_view method, const std::vector<std::string>& args) = 0;
};

/// The Java classes the game can create, and the Java side's calls back into the game (static).
class JavaBridge {
 public:
  JavaBridge() = delete;

  /// Makes a new object of one Java class.
  using Factory = std::function<std::shared_ptr<JavaObject>()>;

  /// Makes `className` creatable (a class registered again replaces the earlier factory).
  static void RegisterClass(std::string className, Factory factory);
  /// True when `className` can be created.
  static bool HasClass(std::string_view className);
  /// A new object of `className` with no constructor arguments, or null (with an error line)
  /// when no such class exists or its constructor fails.
  static std::shared_ptr<JavaObject> NewObject(std::string_view className);

  /// The Java side's call of `method` on the scene object named `objectName` with one text
  /// argument: queued, and delivered at the start of the next frame on the main thread to the
  /// first component of that object that has a registered operation of that name taking text.
  /// An object or method that does not exist then gets one error line and the call is dropped.
  static void SendMessage(std::string objectName, std::string method, std::string argument);
  /// Delivers every queued call now (also run by the frame loop's input phase).
  static void DeliverPending();
  /// Calls queued and not delivered yet.
  static std::size_t PendingCount();

  /// Forgets the queued calls (tests; the registered classes stay).
  static void DropPending();
};

}  // namespace interop
