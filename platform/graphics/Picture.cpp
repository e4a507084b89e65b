#include "platform/graphics/Picture.h"

namespace graphics {

void TPicture::Assign(const TGraphic* graphic) {
  if (!graphic) {
    graphic_.reset();
    return;
  }
  // The copy is complete before the old graphic goes, so a failure leaves the picture as it was and
  // assigning the picture's own graphic works.
  auto copy = graphic->Create();
  copy->Assign(*graphic);
  graphic_ = std::move(copy);
}

}  // namespace graphics
