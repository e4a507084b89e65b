/*
 * Text writes the image address and Of parses it back. Of accepts only the prefix, two
 * slash-separated parts, and a decimal version just before the suffix.
 */
#include "platform/web/session/ImageAddress.h"

#include <charconv>

namespace web {

namespace {

constexpr std::string_view kSuffix = ".jpg";

}  // namespace

std::string ImageAddress::Text() const {
  std::string text(kPrefix);
  text.append(session).append("/").append(control).append("/").append(std::to_string(version)).append(kSuffix);
  return text;
}

std::optional<ImageAddress> ImageAddress::Of(std::string_view path) {
  if (!path.starts_with(kPrefix) || !path.ends_with(kSuffix)) return std::nullopt;
  const std::string_view rest = path.substr(kPrefix.size());
  const size_t first = rest.find('/');
  // The second slash is searched for only when a first one was found.
  const size_t second = first == std::string_view::npos ? first : rest.find('/', first + 1);
  // The suffix stands after the second slash.
  if (second == std::string_view::npos || rest.size() < second + 1 + kSuffix.size()) return std::nullopt;
  ImageAddress address{rest.substr(0, first), rest.substr(first + 1, second - first - 1), 0};
  // For "/image/s1/c2/7.jpg", rest is "s1/c2/7.jpg", first is 2 and second is 5, so the digits
  // start at 6 and are 11-4-5-1 = 1 character long: "7".
  const std::string_view digits = rest.substr(second + 1, rest.size() - kSuffix.size() - second - 1);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), address.version);
  // from_chars refuses an empty or signed number and one that overflows 64 bits. Trailing
  // characters are refused too, so "7x.jpg" gives nullopt.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return address;
}

}  // namespace web
