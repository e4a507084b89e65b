#pragma once
// TGraphic: the abstract picture class. A holder of a picture can make a new, empty instance of the
// picture's own class (Create) and copy an image into it (Assign).

#include <cstdint>
#include <memory>

#include "platform/rtl/Exception.h"

namespace graphics {

// A colour as 0x00BBGGRR: red in the lowest byte. The top byte is ignored when drawing.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clBtnFace = 0xF0F0F0;

// The picture cannot be made (too large for the memory the layer allows) or the image cannot be
// encoded.
class EOutOfResources : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// A graphic operation that the object cannot perform (an image of an unknown kind, a JPEG that
// cannot be written).
class EInvalidGraphicOperation : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

class TGraphic {
public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;
  virtual ~TGraphic() = default;

  // The virtual parameterless constructor: a new instance of this object's own class.
  virtual std::unique_ptr<TGraphic> Create() const = 0;
  // Takes the image of another graphic.
  virtual void Assign(const TGraphic& source) = 0;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
};

}  // namespace graphics
