#pragma once
// Putting a text into a browser script.

#include <string>
#include <string_view>

namespace web {

// The text as one JavaScript string literal in single quotes that holds exactly the text, whatever
// it holds: quotes, backslashes, line breaks, "</script>" and control characters are escaped.
std::u16string JsStringLiteral(std::u16string_view text);

}  // namespace web
