/*
 * Keeps the message in both encodings: runtime_error holds the UTF-8 text for what(), message_ the
 * UTF-16 text.
 */
#include "platform/rtl/Exception.h"

#include "platform/rtl/UString.h"

namespace rtl {

Exception::Exception(const std::u16string& message)
    : std::runtime_error(Utf16ToUtf8(message)), message_(message) {}

Exception::Exception(const std::string& utf8Message)
    : std::runtime_error(utf8Message), message_(Utf8ToUtf16(utf8Message)) {}

}  // namespace rtl
