#pragma once
// TUniNativeImageList: a list of small PNG images (the buttons' icons); not visual.

#include <string>
#include <vector>

#include "platform/web/Control.h"

namespace web {

class TUniNativeImageList : public TUniControl {
public:
  using TUniControl::TUniControl;

  // Appends one PNG file's bytes; returns its index.
  int Add(const std::string& png);
  int Count() const { return static_cast<int>(urls_.size()); }
  // "data:image/png;base64,..." of the image, or "" for an index out of range.
  const std::string& DataUrl(int index) const;

protected:
  const char* Kind() const override { return "imagelist"; }

private:
  std::vector<std::string> urls_;  // kept as data addresses, ready for the browser
};

}  // namespace web
