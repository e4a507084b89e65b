#include "platform/web/controls/Image.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/web/controls/Form.h"

namespace web {

void TImagePicture::Assign(const graphics::TGraphic* graphic) {
  picture_.Assign(graphic);
  std::string jpeg;
  if (const auto* bitmap = dynamic_cast<const graphics::TBitmap*>(picture_.Graphic())) jpeg = graphics::SaveJpeg(*bitmap);
  TUniForm* form = image_.Form();
  image_.Set(image_.address_, form ? form->Host().PublishImage(image_.Name(), std::move(jpeg)) : std::string(),
             TUniImage::pSrc);
}

void TUniImage::WriteProps(boost::json::object& props, TPropSet which, bool whole) const {
  TUniControl::WriteProps(props, which, whole);
  if (Has(which, pCenter)) props["center"] = center_;
  if (Has(which, pSrc)) props["src"] = address_.empty() ? boost::json::value(nullptr) : boost::json::value(address_);
}

}  // namespace web
