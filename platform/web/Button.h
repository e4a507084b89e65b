#pragma once
// TUniButton: a push button with a caption and an optional icon from an image list. A button with a
// modal result closes its form when clicked, after its OnClick handler (if any) has run.

#include "platform/web/Control.h"

namespace web {

class TUniNativeImageList;

class TUniButton : public TUniControl {
public:
  using TUniControl::TUniControl;

  const std::u16string& Caption() const { return caption_; }
  void SetCaption(std::u16string caption) { caption_ = std::move(caption); }
  void SetImages(TUniNativeImageList* images) { images_ = images; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index) { imageIndex_ = index; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

  bool Knows(std::string_view event) const override;
  void Fire(const std::string& event) override;

protected:
  const char* Kind() const override { return "button"; }
  void WriteState(boost::json::object& state) const override;

private:
  std::u16string caption_;
  TUniNativeImageList* images_ = nullptr;
  int imageIndex_ = -1;
  int modalResult_ = 0;
};

}  // namespace web
