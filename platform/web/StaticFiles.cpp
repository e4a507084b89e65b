/*
 * Serves a custom file in three steps. The encoded path is percent-decoded and checked segment by
 * segment, then the root and the joined path are resolved through symbolic links. Finally the file
 * is read whole, with a media type chosen by extension. Every refusal or failure answers the same
 * 404.
 */
#include "platform/web/StaticFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace web {

namespace fs = std::filesystem;

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' needs two more characters: "%4" at the end is refused, while "%20" becomes a space.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::string MediaType(std::string_view name) {
  // Comparison is case-sensitive, so "X.JS" falls through to application/octet-stream.
  auto endsWith = [&](std::string_view suffix) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
  };
  if (endsWith(".js")) return "text/javascript; charset=utf-8";
  if (endsWith(".css")) return "text/css; charset=utf-8";
  if (endsWith(".html") || endsWith(".htm")) return "text/html; charset=utf-8";
  if (endsWith(".png")) return "image/png";
  if (endsWith(".jpg") || endsWith(".jpeg")) return "image/jpeg";
  if (endsWith(".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

StaticFiles::StaticFiles(fs::path root) : root_(std::move(root)) {}

std::optional<std::string> StaticFiles::SafeRelativePath(std::string_view encoded) {
  const auto decoded = PercentDecode(encoded);
  if (!decoded || decoded->empty()) return std::nullopt;
  std::string_view rest = *decoded;
  while (true) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    // "a//b", a trailing slash, "." and ".." all fail here, while "themes/human.css" passes as two
    // segments. The search set is built with length 2 so that it holds the NUL.
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos)
      return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return decoded;
}

HttpResponse StaticFiles::Serve(std::string_view relative) const {
  const auto path = SafeRelativePath(relative);
  if (!path) return HttpResponse::Text(404, "Not found");
  std::error_code ec;
  // canonical fails on a missing path, and with the error_code overload that ends in a 404 rather
  // than an exception.
  const fs::path root = fs::canonical(root_, ec);
  if (ec) return HttpResponse::Text(404, "Not found");
  const fs::path file = fs::canonical(root / *path, ec);
  if (ec || !fs::is_regular_file(file, ec)) return HttpResponse::Text(404, "Not found");
  // A symbolic link inside the folder must not lead out of it.
  const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (rootEnd != root.end()) return HttpResponse::Text(404, "Not found");
  std::ifstream in(file, std::ios::binary);
  if (!in) return HttpResponse::Text(404, "Not found");
  std::ostringstream content;
  content << in.rdbuf();
  // no-cache lets the browser keep the file but makes it revalidate before each use.
  return HttpResponse{200, MediaType(*path), content.str(), {{"Cache-Control", "no-cache"}}};
}

}  // namespace web
