/*
 * Builds a session's whole page as one string. It holds the escaped title, the runtime stylesheet,
 * each custom .css or .js file in listed order, the boot object as JSON that cannot end its script
 * element, and last the runtime script.
 */
#include "platform/web/PageRenderer.h"

#include "platform/rtl/UString.h"
#include "platform/web/ServerMessages.h"

namespace web {

namespace {

// JSON inside a script element: "<" only occurs in strings, where \u003c reads the same, so no
// text can close the element.
std::string InertJson(const boost::json::value& value) {
  std::string json = boost::json::serialize(value);
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<') out += "\\u003c";
    else out += c;
  }
  return out;
}

}  // namespace

std::string RenderPage(const PageSettings& settings, const std::u16string& title, boost::json::object boot) {
  boot["texts"] = {{"error", rtl::Utf16ToUtf8(settings.errorMessage)}, {"retry", rtl::Utf16ToUtf8(settings.retryMessage)}};
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" + HtmlEscape(rtl::Utf16ToUtf8(title)) + "</title>\n"
      "<link rel=\"stylesheet\" href=\"/runtime/runtime.css\">\n";
  for (const auto& file : settings.customFiles) {
    const std::string address = "/" + HtmlEscape(rtl::Utf16ToUtf8(file));
    // The extension is tested on the escaped address, and a custom file that is neither .css nor
    // .js adds nothing to the page.
    if (address.ends_with(".css")) page += "<link rel=\"stylesheet\" href=\"" + address + "\">\n";
    else if (address.ends_with(".js")) page += "<script src=\"" + address + "\"></script>\n";
  }
  page += "<script type=\"application/json\" id=\"tessaly-boot\">" + InertJson(boot) + "</script>\n";
  // With defer, the runtime runs only after the document is parsed, when the boot element and the
  // custom files are already in place.
  page += "<script src=\"/runtime/runtime.js\" defer></script>\n</head><body></body></html>\n";
  return page;
}

}  // namespace web
