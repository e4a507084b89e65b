#pragma once
// The HTML of a session's page: the head with the title, the layer's runtime and the custom files,
// and the form's description as inert JSON that the runtime turns into the page.

#include <string>
#include <vector>

#include <boost/json.hpp>

namespace web {

struct PageSettings {
  std::vector<std::u16string> customFiles;  // "files/x.js" or "files/x.css", in page order
  std::u16string errorMessage;              // shown while a request to the server fails
  std::u16string retryMessage;
};

// boot: {session, form, changes}; the connection texts are added here.
std::string RenderPage(const PageSettings& settings, const std::u16string& title, boost::json::object boot);

}  // namespace web
