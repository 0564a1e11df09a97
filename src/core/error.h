// The error value every fallible operation returns beside its result.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace recomp {

// A message and, where a step added context to a lower failure, that failure kept as the cause
// (the message then already holds the cause's text, as in "downloading x: <cause>").
class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  Error(std::string message, Error cause)
      : message_(std::move(message)), cause_(std::make_shared<const Error>(std::move(cause))) {}

  const std::string& message() const { return message_; }
  const Error* cause() const { return cause_.get(); }

 private:
  std::string message_;
  std::shared_ptr<const Error> cause_;
};

// Wraps `cause` with a context prefix: "<context>: <cause message>".
inline Error wrap(std::string_view context, Error cause) {
  std::string message{context};
  message += ": ";
  message += cause.message();
  return Error{std::move(message), std::move(cause)};
}

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected<Error>{Error{std::move(message)}};
}

}  // namespace recomp
