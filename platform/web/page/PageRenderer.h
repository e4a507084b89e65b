#pragma once
// The HTML of a session's page: the head with the title, the layer's runtime and the custom files,
// and the form's description as inert JSON that the runtime turns into the page. Parts of the
// description that many pages share (TSharedParts) are joined in, not copied.

#include <memory>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "platform/web/http/Http.h"
#include "platform/web/http/SharedJson.h"

namespace web {

struct PageSettings {
  std::vector<std::u16string> customFiles;  // "files/x.js" or "files/x.css", in page order
  std::u16string errorMessage;              // shown while a request to the server fails
  std::u16string retryMessage;
};

// A page as its own texts with the shared parts between them: own[0], shared[0], own[1], ...
struct TRenderedPage {
  std::vector<std::string> own;
  std::vector<std::shared_ptr<const TSharedJson>> shared;

  // The page's answer; gzip: the client accepts it. A shared part goes out as it was rendered, or
  // compressed, once.
  HttpResponse Response(bool gzip) &&;
  // The page in one string.
  std::string Text() const;
};

// boot: {session, form, changes}, whose placeholders come from parts; the connection texts are
// added here.
TRenderedPage RenderPage(const PageSettings& settings, const std::u16string& title, boost::json::object boot,
                         const TSharedParts& parts = {});

}  // namespace web
