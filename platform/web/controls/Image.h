#pragma once
// TUniImage: shows its picture, which the server serves as a JPEG file under an address of its own
// session; a new picture gets a new address, so the browser fetches it again.

#include "platform/graphics/Graphic.h"
#include "platform/web/controls/Control.h"

namespace web {

class TUniImage;

// The image's picture, published for the browser as soon as it is assigned. What is kept is the
// image, not the graphic: its size, and its pixels compactly or as the JPEG file.
class TImagePicture {
public:
  explicit TImagePicture(TUniImage& image) : image_(image) {}

  // nullptr empties the picture. A bitmap of more than two colours is encoded as JPEG here, in the
  // handler's thread; one of two colours when the browser asks for it.
  void Assign(const graphics::TGraphic* graphic);
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

private:
  TUniImage& image_;
  int width_ = 0;
  int height_ = 0;
};

class TUniImage : public TUniControl {
public:
  TUniImage(std::string name, TUniForm* form, TUniControl* parent)
      : TUniControl(std::move(name), form, parent), picture_(*this) {}

  TImagePicture* Picture() { return &picture_; }
  void SetCenter(bool center) { Set(center_, center, pCenter); }

protected:
  enum : int { pCenter = kFirstOwnProp, pSrc };
  static_assert(FitsPropSet(pSrc));
  const char* Kind() const override { return "image"; }
  void WriteProps(boost::json::object& props, TPropSet which, bool whole) const override;

private:
  friend class TImagePicture;
  TImagePicture picture_;
  bool center_ = false;
  std::string address_;  // where the browser fetches the picture; empty while there is none
};

}  // namespace web
