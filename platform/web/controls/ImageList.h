#pragma once
// TUniNativeImageList: a list of small PNG images (the buttons' icons); not visual. Its images are
// immutable and may be shared by the image lists of every session.

#include <memory>
#include <string>
#include <vector>

#include "platform/web/controls/Control.h"

namespace web {

class TUniNativeImageList : public TUniControl {
public:
  // Images as "data:image/png;base64,..." addresses, ready for the browser.
  using TImages = std::vector<std::string>;

  using TUniControl::TUniControl;

  // The data addresses of PNG files' bytes, made once to be shared.
  static std::shared_ptr<const TImages> Encode(const std::vector<std::string>& pngs);
  // Shows these images in place of the list's own.
  void SetImages(std::shared_ptr<const TImages> images) { images_ = std::move(images); }
  int Count() const { return images_ ? static_cast<int>(images_->size()) : 0; }
  // The image's data address, or "" for an index out of range.
  const std::string& DataUrl(int index) const;

protected:
  const char* Kind() const override { return "imagelist"; }

private:
  std::shared_ptr<const TImages> images_;
};

}  // namespace web
