#pragma once
// StaticFiles: the custom files, served from one folder and from nowhere else. A request path is
// percent-decoded once and refused when any segment is empty, "." or "..", or holds a backslash or
// a NUL; the file found must be a regular file inside the folder after symbolic links are resolved.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/Http.h"

namespace web {

class StaticFiles {
public:
  explicit StaticFiles(std::filesystem::path root);

  // relative: the part of the path after the folder's prefix, still encoded ("themes/human.css").
  HttpResponse Serve(std::string_view relative) const;

  // The decoded path, or nullopt for bad encoding or a refused segment.
  static std::optional<std::string> SafeRelativePath(std::string_view encoded);

private:
  std::filesystem::path root_;
};

// The media type of a file name, by its extension.
std::string MediaType(std::string_view name);

}  // namespace web
