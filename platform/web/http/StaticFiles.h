#pragma once
// StaticFiles: the custom files, served from one folder and from nowhere else. A request path is
// percent-decoded once and refused when any segment is empty, "." or "..", or holds a backslash or
// a NUL; the file found must be a regular file inside the folder after symbolic links are resolved.
// A file is read and compressed once and kept until its size or time changes on disk.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/http/Http.h"

namespace web {

// Content that does not change while it is served: an entity tag of its bytes, and its gzip form
// made once (none for a JPEG or a small text). Browsers keep it and ask again with the tag
// (Cache-Control: no-cache); an unchanged one gets 304 and no body. Any thread may use it.
class StaticContent {
public:
  StaticContent(std::string contentType, std::string content);

  // 304 when If-None-Match names it; else 200, in gzip when the request accepts it.
  HttpResponse Answer(const HttpRequest& request) const;

private:
  std::string contentType_;
  std::shared_ptr<const std::string> identity_;
  std::shared_ptr<const std::string> gzip_;  // nullptr: always sent as it is
  std::string etag_, gzipEtag_;
};

// Whether an If-None-Match header names one of the entity tags (weak comparison, "*" names any).
bool NamesETag(std::string_view ifNoneMatch, std::string_view etag);

class StaticFiles {
public:
  explicit StaticFiles(std::filesystem::path root);
  StaticFiles(StaticFiles&& other) noexcept : root_(std::move(other.root_)) {}

  // relative: the part of the path after the folder's prefix, still encoded ("themes/human.css");
  // the answer follows the request's validator and encoding.
  HttpResponse Serve(std::string_view relative, const HttpRequest& request) const;

  // The decoded path, or nullopt for bad encoding or a refused segment.
  static std::optional<std::string> SafeRelativePath(std::string_view encoded);

private:
  struct Cached {
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
    std::shared_ptr<const StaticContent> content;
  };
  // The file's content, from the cache while the file is unchanged; nullptr when refused or missing.
  std::shared_ptr<const StaticContent> Find(std::string_view relative) const;

  std::filesystem::path root_;
  mutable std::mutex mutex_;  // guards cache_
  mutable std::map<std::filesystem::path, Cached> cache_;
};

// The media type of a file name, by its extension.
std::string MediaType(std::string_view name);

}  // namespace web
