#pragma once
// TPicture: holds a graphic of its own. Assign makes a new instance of the given graphic's own class
// and copies the image into it, so the picture stays intact whatever becomes of the original.

#include <memory>

#include "platform/graphics/Graphic.h"

namespace graphics {

class TPicture {
public:
  TPicture() = default;

  // nullptr empties the picture. The old graphic is kept when making the copy fails.
  void Assign(const TGraphic* graphic);

  // The picture's own graphic, or nullptr when it has none.
  TGraphic* Graphic() const { return graphic_.get(); }
  bool Empty() const { return !graphic_ || graphic_->Empty(); }
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

private:
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace graphics
