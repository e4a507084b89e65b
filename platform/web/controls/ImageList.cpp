/*
 * Turns PNG files into data: addresses once, so that image lists in many sessions can share one
 * immutable vector through a shared_ptr. DataUrl reads that vector with a bounds check.
 */
#include "platform/web/controls/ImageList.h"

#include <boost/beast/core/detail/base64.hpp>

namespace web {

namespace {

std::string DataAddress(const std::string& png) {
  namespace base64 = boost::beast::detail::base64;
  // encoded_size sizes the buffer for the encoding, and the resize keeps what encode actually
  // wrote. For example, 3 PNG bytes give 4 characters.
  std::string encoded(base64::encoded_size(png.size()), '\0');
  encoded.resize(base64::encode(encoded.data(), png.data(), png.size()));
  return "data:image/png;base64," + encoded;
}

}  // namespace

std::shared_ptr<const TUniNativeImageList::TImages> TUniNativeImageList::Encode(const std::vector<std::string>& pngs) {
  auto images = std::make_shared<TImages>();
  for (const auto& png : pngs) images->push_back(DataAddress(png));
  return images;
}

const std::string& TUniNativeImageList::DataUrl(int index) const {
  // A static empty string keeps the returned reference valid for any index out of range, and also
  // when no images are set.
  static const std::string none;
  return index < 0 || index >= Count() ? none : (*images_)[static_cast<size_t>(index)];
}

}  // namespace web
