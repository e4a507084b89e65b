/*
 * Each PNG is stored as a ready base64 data address, so DataUrl is only a lookup. Any index out of
 * range, negative included, gets one shared empty string.
 */
#include "platform/web/ImageList.h"

#include <boost/beast/core/detail/base64.hpp>

namespace web {

int TUniNativeImageList::Add(const std::string& png) {
  namespace base64 = boost::beast::detail::base64;
  std::string encoded(base64::encoded_size(png.size()), '\0');
  encoded.resize(base64::encode(encoded.data(), png.data(), png.size()));
  urls_.push_back("data:image/png;base64," + encoded);
  return Count() - 1;
}

const std::string& TUniNativeImageList::DataUrl(int index) const {
  static const std::string none;
  return index < 0 || index >= Count() ? none : urls_[static_cast<size_t>(index)];
}

}  // namespace web
