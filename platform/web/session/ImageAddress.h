#pragma once
// The address at which the browser fetches a session's picture:
// "/image/<session>/<control>/<version>.jpg". The session's image store writes it and the router
// reads it back; a picture published again gets a new version, so an old address finds nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace web {

struct ImageAddress {
  static constexpr std::string_view kPrefix = "/image/";

  std::string_view session;
  std::string_view control;
  std::uint64_t version = 0;

  std::string Text() const;
  // The address a request path names, its views into path; nullopt for a path of any other form.
  static std::optional<ImageAddress> Of(std::string_view path);
};

}  // namespace web
