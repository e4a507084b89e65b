/*
 * Adds modal-result closing and the caption and icon properties to the base control.
 */
#include "platform/web/controls/Button.h"

#include "platform/web/controls/Form.h"
#include "platform/web/controls/ImageList.h"

namespace web {

bool TUniButton::Knows(std::string_view event) const {
  // A button with a modal result reports OnClick as known even when the base knows no handler for
  // it.
  return TUniControl::Knows(event) || (event == "OnClick" && modalResult_ != 0);
}

void TUniButton::Fire(const std::string& event) {
  TUniControl::Fire(event);
  // The base handler runs first. The form gets the modal result only afterwards, and only when the
  // button has a form.
  if (event == "OnClick" && modalResult_ != 0 && Form()) Form()->SetModalResult(modalResult_);
}

void TUniButton::WriteProps(boost::json::object& props, TPropSet which, bool whole) const {
  TUniControl::WriteProps(props, which, whole);
  if (Has(which, pCaption)) props["caption"] = JsonText(caption_);
  if (Has(which, pIcon)) {
    const std::string* icon = images_ ? &images_->DataUrl(imageIndex_) : nullptr;
    // With no image list, or an empty data URL at the index, the icon is sent as null.
    props["icon"] = icon && !icon->empty() ? boost::json::value(*icon) : boost::json::value(nullptr);
  }
}

}  // namespace web
