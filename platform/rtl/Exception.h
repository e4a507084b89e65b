#pragma once
// The run-time library's exception classes. Every error the system's own code raises derives from
// Exception, whose message is UTF-16 like every other text of the system; what() gives it in UTF-8.

#include <stdexcept>
#include <string>

namespace rtl {

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::u16string& message);
  explicit Exception(const std::string& utf8Message);

  const std::u16string& Message() const noexcept { return message_; }

private:
  std::u16string message_;
};

// An index outside the valid range of an array property.
class ERangeError : public Exception {
public:
  using Exception::Exception;
};

}  // namespace rtl
