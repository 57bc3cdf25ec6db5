#pragma once
// Components that keep scene objects alive across scene loads.
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"

/// The first object carrying it survives scene loads; later copies destroy their whole object.
class DontDestroy : public engine::Component {
 public:
  /// The kept component, if any.
  static DontDestroy* instance();

 protected:
  void Awake() override;

 private:
  static inline engine::Handle<DontDestroy> instance_;
};

/// Keeps one object per configured name alive across scene loads (a name is kept once per process).
class DontDestroyHelper : public engine::Component {
 public:
  /// The key of the object to keep.
  std::string _instanceName;
  /// Whether this object may be kept at all.
  bool _isInstance = true;

  /// The names already kept in this process.
  static const std::vector<std::string>& ContainInstance();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  static std::vector<std::string>& Contained();
};
