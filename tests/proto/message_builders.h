#pragma once
// Deferred message builders for the table-driven protocol tests: each row holds a function that
// makes a fresh, filled message, so a row can be built as often as a test needs it.
#include <google/protobuf/message.h>

#include <functional>
#include <memory>

namespace proto_test {

/// Makes one fresh message.
using Builder = std::function<std::unique_ptr<google::protobuf::Message>()>;

/// A builder of a `T` filled by `fill(T&)`.
template <class T, class F>
Builder Make(F fill) {
  return [fill] {
    auto m = std::make_unique<T>();
    fill(*m);
    return std::unique_ptr<google::protobuf::Message>(std::move(m));
  };
}

/// A builder of an empty `T`.
template <class T>
Builder Empty() {
  return [] { return std::unique_ptr<google::protobuf::Message>(std::make_unique<T>()); };
}

}  // namespace proto_test
