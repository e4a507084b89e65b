/*
 * A button with a nonzero modal result counts as handling OnClick and passes that result to its
 * form after any bound handler. Its state adds the caption and icon.
 */
#include "platform/web/Button.h"

#include "platform/web/Form.h"
#include "platform/web/ImageList.h"

namespace web {

bool TUniButton::Knows(std::string_view event) const {
  return TUniControl::Knows(event) || (event == "OnClick" && modalResult_ != 0);
}

void TUniButton::Fire(const std::string& event) {
  TUniControl::Fire(event);
  if (event == "OnClick" && modalResult_ != 0 && Form()) Form()->SetModalResult(modalResult_);
}

void TUniButton::WriteState(boost::json::object& state) const {
  TUniControl::WriteState(state);
  state["caption"] = JsonText(caption_);
  const std::string icon = images_ ? images_->DataUrl(imageIndex_) : std::string();
  // With no image list, or an index out of range, the icon address is empty and is sent as null.
  state["icon"] = icon.empty() ? boost::json::value(nullptr) : boost::json::value(icon);
}

}  // namespace web
