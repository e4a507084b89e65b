#pragma once
// TGraphic: the abstract picture class. A holder of a picture can make a new, empty instance of the
// picture's own class (Create) and copy an image into it (Assign).

#include <cstdint>
#include <memory>

namespace graphics {

// A colour as 0x00BBGGRR: red in the lowest byte.
using TColor = std::uint32_t;

class TGraphic {
public:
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
