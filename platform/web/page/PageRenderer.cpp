#include "platform/web/page/PageRenderer.h"

#include <mutex>
#include <unordered_map>

#include "platform/rtl/UString.h"
#include "platform/web/session/ServerMessages.h"

namespace web {

namespace {

// The serialized description with the shared parts its placeholders name put in their place.
void JoinParts(std::string_view json, const TSharedParts& parts, TRenderedPage& page) {
  const TPlaceholderCuts cuts = CutAtPlaceholders(json, parts.Parts().size());
  page.own.back() += cuts.own.front();
  for (size_t i = 0; i < cuts.placeholders.size(); ++i) {
    page.shared.push_back(parts.Parts()[cuts.placeholders[i]]);
    page.own.emplace_back(cuts.own[i + 1]);
  }
}

// A page's own texts are mostly the same for every new page (the head, the form as designed): each
// text is compressed once and kept while it recurs. The few texts kept are dropped all at once when
// more come, so texts that never recur cannot fill the memory.
std::shared_ptr<const GzipPiece> CompressedOwnText(const std::string& text) {
  constexpr size_t kTextsKept = 32;
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const GzipPiece>> kept;
  {
    std::lock_guard lock(mutex);
    if (const auto it = kept.find(text); it != kept.end()) return it->second;
  }
  auto piece = std::make_shared<const GzipPiece>(CompressPiece(text, GzipEffort::PerAnswer));
  std::lock_guard lock(mutex);
  if (kept.size() >= kTextsKept) kept.clear();
  kept.emplace(text, piece);
  return piece;
}

}  // namespace

TRenderedPage RenderPage(const PageSettings& settings, const std::u16string& title, boost::json::object boot,
                         const TSharedParts& parts) {
  boot["texts"] = {{"error", rtl::Utf16ToUtf8(settings.errorMessage)}, {"retry", rtl::Utf16ToUtf8(settings.retryMessage)}};
  // On a phone the page is laid out at the screen's width and scrolls to the rest of the form: at a
  // smaller minimum scale the browser would widen its layout viewport to the whole form, and what
  // sits fixed over the page would be placed there, out of the user's sight.
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, minimum-scale=1\">\n"
      "<title>" + HtmlEscape(rtl::Utf16ToUtf8(title)) + "</title>\n"
      "<link rel=\"stylesheet\" href=\"/runtime/runtime.css\">\n";
  for (const auto& file : settings.customFiles) {
    const std::string address = "/" + HtmlEscape(rtl::Utf16ToUtf8(file));
    if (address.ends_with(".css")) head += "<link rel=\"stylesheet\" href=\"" + address + "\">\n";
    else if (address.ends_with(".js")) head += "<script src=\"" + address + "\"></script>\n";
  }
  head += "<script type=\"application/json\" id=\"tessaly-boot\">";
  TRenderedPage page;
  page.own.push_back(std::move(head));
  JoinParts(InertJson(boot), parts, page);
  page.own.back() += "</script>\n<script src=\"/runtime/runtime.js\" defer></script>\n</head><body></body></html>\n";
  return page;
}

std::string TRenderedPage::Text() const {
  std::string text = own.front();
  for (size_t i = 0; i < shared.size(); ++i) text += *shared[i]->Text() + own[i + 1];
  return text;
}

HttpResponse TRenderedPage::Response(bool gzip) && {
  HttpResponse response{200, "text/html; charset=utf-8", {}, {}};
  size_t size = 0;
  for (const auto& text : own) size += text.size();
  for (const auto& part : shared) size += part->Text()->size();
  const bool compressible = HasGzipForm(size, response.contentType);
  if (compressible) response.headers.emplace_back(kVary, kVariesByEncoding);
  if (gzip && compressible) {
    std::vector<std::shared_ptr<const GzipPiece>> pieces;
    for (size_t i = 0; i < own.size(); ++i) {
      if (!own[i].empty()) pieces.push_back(CompressedOwnText(own[i]));
      if (i < shared.size()) pieces.push_back(shared[i]->Gzipped());
    }
    response.headers.emplace_back("Content-Encoding", "gzip");
    response.parts = JoinGzip(pieces);
    return response;
  }
  for (size_t i = 0; i < own.size(); ++i) {
    response.parts.push_back(std::make_shared<const std::string>(std::move(own[i])));
    if (i < shared.size()) response.parts.push_back(shared[i]->Text());
  }
  return response;
}

}  // namespace web
