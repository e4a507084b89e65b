#pragma once
// TUniImage: shows its picture, which the server serves as a JPEG file under an address of its own
// session; a new picture gets a new address, so the browser fetches it again.

#include "platform/graphics/Picture.h"
#include "platform/web/controls/Control.h"

namespace web {

class TUniImage;

// The image's picture: a copy of the graphic assigned to it, published for the browser at once.
class TImagePicture {
public:
  explicit TImagePicture(TUniImage& image) : image_(image) {}

  // nullptr empties the picture. The copy is encoded as JPEG here, in the handler's thread.
  void Assign(const graphics::TGraphic* graphic);
  graphics::TGraphic* Graphic() const { return picture_.Graphic(); }
  bool Empty() const { return picture_.Empty(); }

private:
  TUniImage& image_;
  graphics::TPicture picture_;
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
