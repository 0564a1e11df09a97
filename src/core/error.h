// The error value every fallible operation returns beside its result.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace recomp {

// Whose fault a failure is, where the caller must tell the user more than the message: the
// network (worth trying again), the data that came from it (a damaged or wrong archive), the
// place being written (a full disk, no permission), or the user's own cancel.
enum class Fault { unknown, network, source, destination, cancelled };

// A message and, where a step added context to a lower failure, that failure kept as the cause
// (the message then already holds the cause's text, as in "downloading x: <cause>").
class Error {
 public:
  explicit Error(std::string message, Fault fault = Fault::unknown)
      : message_(std::move(message)), fault_(fault) {}
  // A wrapped failure keeps its cause's fault.
  Error(std::string message, Error cause)
      : message_(std::move(message)),
        fault_(cause.fault()),
        cause_(std::make_shared<const Error>(std::move(cause))) {}

  const std::string& message() const { return message_; }
  Fault fault() const { return fault_; }
  const Error* cause() const { return cause_.get(); }

  // The same failure, said to be `fault`'s.
  Error as(Fault fault) const& {
    Error e = *this;
    e.fault_ = fault;
    return e;
  }

 private:
  std::string message_;
  Fault fault_ = Fault::unknown;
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

inline std::unexpected<Error> fail(std::string message, Fault fault = Fault::unknown) {
  return std::unexpected<Error>{Error{std::move(message), fault}};
}

}  // namespace recomp
