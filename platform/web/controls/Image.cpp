/*
 * Publishes an image's picture through the form's host and records the returned address as the
 * image's "src" property. A bitmap that TCompactPicture::Of accepts is kept compactly; any other
 * bitmap is saved as JPEG at once. A null or non-bitmap graphic publishes an empty file, which
 * removes the picture and yields an empty address.
 */
#include "platform/web/controls/Image.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/web/controls/CompactPicture.h"
#include "platform/web/controls/Form.h"

namespace web {

void TImagePicture::Assign(const graphics::TGraphic* graphic) {
  const auto* bitmap = dynamic_cast<const graphics::TBitmap*>(graphic);
  TUniForm* form = image_.Form();
  std::string address;
  // Without a form nothing is published and the address stays empty, but the size below is still
  // recorded.
  if (form) {
    FormHost& host = form->Host();
    if (!bitmap) address = host.PublishImage(image_.Name(), std::string());
    else if (auto compact = TCompactPicture::Of(*bitmap)) address = host.PublishImage(image_.Name(), std::move(compact));
    else address = host.PublishImage(image_.Name(), graphics::SaveJpeg(*bitmap));
  }
  // The size is taken from any graphic, whether or not it was a bitmap; null gives 0 by 0.
  width_ = graphic ? graphic->Width() : 0;
  height_ = graphic ? graphic->Height() : 0;
  // The "src" property is marked only when the host hands back an address different from the
  // current one.
  image_.Set(image_.address_, std::move(address), TUniImage::pSrc);
}

void TUniImage::WriteProps(boost::json::object& props, TPropSet which, bool whole) const {
  TUniControl::WriteProps(props, which, whole);
  if (Has(which, pCenter)) props["center"] = center_;
  // An empty address goes out as null, so the browser shows no picture.
  if (Has(which, pSrc)) props["src"] = address_.empty() ? boost::json::value(nullptr) : boost::json::value(address_);
}

}  // namespace web
