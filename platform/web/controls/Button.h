#pragma once
// TUniButton: a push button with a caption and an optional icon from an image list. A button with a
// modal result closes its form when clicked, after its OnClick handler (if any) has run.

#include "platform/web/controls/Control.h"

namespace web {

class TUniNativeImageList;

class TUniButton : public TUniControl {
public:
  using TUniControl::TUniControl;

  const std::u16string& Caption() const { return caption_; }
  void SetCaption(std::u16string caption) { Set(caption_, std::move(caption), pCaption); }
  void SetImages(TUniNativeImageList* images) { Set(images_, images, pIcon); }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index) { Set(imageIndex_, index, pIcon); }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

  bool Knows(std::string_view event) const override;
  void Fire(const std::string& event) override;

protected:
  enum : int { pCaption = kFirstOwnProp, pIcon };
  static_assert(FitsPropSet(pIcon));
  const char* Kind() const override { return "button"; }
  void WriteProps(boost::json::object& props, TPropSet which, bool whole) const override;

private:
  std::u16string caption_;
  TUniNativeImageList* images_ = nullptr;
  int imageIndex_ = -1;
  int modalResult_ = 0;
};

}  // namespace web
