/*
 * Serves files under a root folder. A request path is percent-decoded and refused if any segment
 * is empty, ".", "..", or holds a backslash or NUL; it is then resolved to a canonical path that
 * must stay inside the canonical root. Each file read is cached under its canonical path as a
 * StaticContent and reused while its write time and size stay the same. StaticContent keeps the
 * bytes, a gzip form where HasGzipForm allows one, and a tag for each form; Answer picks the form
 * by Accept-Encoding and answers 304 when If-None-Match names a tag.
 */
#include "platform/web/http/StaticFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/rtl/Ascii.h"
#include "platform/web/http/Gzip.h"

namespace web {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' needs two characters after it: a cut-off escape such as "a%4", or a non-hex digit,
    // makes the whole path invalid.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = rtl::HexDigit(text[i + 1]), low = rtl::HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // Decoding comes before the split into segments, so "a%2F..%2Fx" becomes a/../x and its ".."
    // segment is refused.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::string MediaType(std::string_view name) {
  auto endsWith = [&](std::string_view suffix) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
  };
  // Matched on the exact ending, so case counts: a name ending ".PNG" goes as
  // application/octet-stream.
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
    // A leading, trailing or doubled slash makes an empty segment, which is refused.
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos)
      return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return decoded;
}

HttpResponse StaticFiles::Serve(std::string_view relative, const HttpRequest& request) const {
  const auto content = Find(relative);
  if (!content) return HttpResponse::Text(404, "Not found");
  return content->Answer(request);
}

std::shared_ptr<const StaticContent> StaticFiles::Find(std::string_view relative) const {
  const auto path = SafeRelativePath(relative);
  if (!path) return nullptr;
  std::error_code ec;
  const fs::path root = fs::canonical(root_, ec);
  if (ec) return nullptr;
  const fs::path file = fs::canonical(root / *path, ec);
  if (ec || !fs::is_regular_file(file, ec)) return nullptr;
  // A symbolic link inside the folder must not lead out of it.
  const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  // The root must be a leading run of the file's path components: with root /srv/www, /srv/www2/x
  // fails because www and www2 differ as components.
  if (rootEnd != root.end()) return nullptr;
  const auto written = fs::last_write_time(file, ec);
  const auto size = ec ? 0 : fs::file_size(file, ec);
  if (ec) return nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto it = cache_.find(file);
    // A changed write time or size makes the entry stale; the file is read again and its entry
    // replaced.
    if (it != cache_.end() && it->second.written == written && it->second.size == size) return it->second.content;
  }
  // Read and compressed outside the lock; two first requests for one file may both do it.
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto content = std::make_shared<const StaticContent>(MediaType(*path), bytes.str());
  std::lock_guard lock(mutex_);
  cache_[file] = Cached{written, size, content};
  return content;
}

namespace {

// 64-bit FNV-1a: the tag changes when the bytes do.
std::string EntityTag(std::string_view bytes, std::string_view suffix) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  char text[40];
  // The tag is the hash in 16 hex digits, a dash and the length in hex: 255 bytes end in "-ff",
  // and the gzip tag adds "-gzip" before the closing quote.
  std::snprintf(text, sizeof text, "\"%016llx-%zx", static_cast<unsigned long long>(hash), bytes.size());
  return std::string(text) + std::string(suffix) + "\"";
}

}  // namespace

StaticContent::StaticContent(std::string contentType, std::string content)
    : contentType_(std::move(contentType)),
      identity_(std::make_shared<const std::string>(std::move(content))),
      etag_(EntityTag(*identity_, "")),
      gzipEtag_(EntityTag(*identity_, "-gzip")) {
  // For a small body or a JPEG, gzip_ stays null and every answer carries the plain bytes.
  if (HasGzipForm(identity_->size(), contentType_))
    gzip_ = std::make_shared<const std::string>(Gzip(*identity_, GzipEffort::Once));
}

HttpResponse StaticContent::Answer(const HttpRequest& request) const {
  const bool gzip = gzip_ && AcceptsGzip(request.acceptEncoding);
  HttpResponse response{200, contentType_, {}, {{"ETag", gzip ? gzipEtag_ : etag_}, {"Cache-Control", "no-cache"}}};
  // Sent whenever a gzip form exists, even to a client given the plain one, because which form
  // goes depends on that header.
  if (gzip_) response.headers.emplace_back(kVary, kVariesByEncoding);
  // The plain form's tag stands for the same bytes whichever form goes; the gzip form's only for a
  // client that takes gzip: one that does not never had that body.
  if (NamesETag(request.ifNoneMatch, etag_) || (gzip && NamesETag(request.ifNoneMatch, gzipEtag_))) {
    response.status = 304;
    return response;
  }
  if (gzip) response.headers.emplace_back("Content-Encoding", "gzip");
  response.parts.push_back(gzip ? gzip_ : identity_);
  return response;
}

bool NamesETag(std::string_view header, std::string_view etag) {
  // A list of tags: "*", or "a", W/"b", ...; W/ marks a weak tag, which a weak comparison ignores.
  if (etag.starts_with("W/")) etag.remove_prefix(2);
  while (!header.empty()) {
    const size_t start = header.find_first_not_of(" \t,");
    if (start == std::string_view::npos) return false;
    header.remove_prefix(start);
    if (header.front() == '*') return true;
    if (header.starts_with("W/")) header.remove_prefix(2);
    if (header.empty() || header.front() != '"') return false;
    const size_t close = header.find('"', 1);
    if (close == std::string_view::npos) return false;
    // Tags compare as whole quoted strings once any W/ is dropped from either side: W/"x" in the
    // header matches an etag of "x".
    if (header.substr(0, close + 1) == etag) return true;
    header.remove_prefix(close + 1);
  }
  return false;
}

}  // namespace web
