/*
 * Keeps a form's controls in creation order and builds the form's JSON. Describe returns the whole
 * form with each control's own description, and TakeChanges returns a list of "caption" and "set"
 * changes for the next response. Toasts, messages and dialogs go through Host, which throws until
 * SetHost has given the form a page. A closed form stays closed, because neither Close nor
 * SetModalResult ever clears the flag.
 */
#include "platform/web/controls/Form.h"

#include "platform/rtl/Exception.h"

namespace web {

namespace json = boost::json;

TUniForm::TUniForm(std::string name) : TComponent(std::move(name)) {}

FormHost& TUniForm::Host() const {
  // An unhosted form throws here rather than handing back a null reference.
  if (!host_) throw rtl::Exception("Form " + Name() + " is shown on no page");
  return *host_;
}

// Children before their parents: the reverse of creation order.
TUniForm::~TUniForm() {
  while (!controls_.empty()) controls_.pop_back();
}

// A linear search by exact name; when two controls share a name, the one created first is found.
TUniControl* TUniForm::FindControl(std::string_view name) const {
  for (const auto& control : controls_)
    if (control->Name() == name) return control.get();
  return nullptr;
}

void TUniForm::MissingControl(std::string_view name) const {
  // Find reports both an absent control and a control of another kind through this one message.
  throw rtl::Exception("Form " + Name() + " has no control " + std::string(name) + " of that kind");
}

void TUniForm::SetClientSize(int width, int height) {
  // Size changes mark nothing, so only the next Describe carries the new width and height.
  width_ = width;
  height_ = height;
}

void TUniForm::SetModalResult(int result) {
  modalResult_ = result;
  // A result of mrNone stores the value but leaves the closed flag as it was.
  if (result != mrNone) closed_ = true;
}

void TUniForm::Show() {
  // A form without an OnShow handler shows without running anything.
  if (OnShow) OnShow(this);
}

void TUniForm::ShowToast(std::u16string_view text) { Host().ShowToast(text); }
void TUniForm::ShowMessage(std::u16string_view text) { Host().ShowMessage(text); }
void TUniForm::MessageDlg(std::u16string_view text, TMsgDlgType type, const TMsgDlgButtons& buttons,
                          TUniDialogCallBackAnonProc callback) {
  Host().MessageDlg(this, text, type, buttons, std::move(callback));
}

json::object TUniForm::Describe(TSharedParts* parts) {
  json::object form;
  form["name"] = Name();
  form["caption"] = JsonText(caption_);
  form["width"] = width_;
  form["height"] = height_;
  // The caption written here counts as sent, so TakeChanges will not repeat it.
  captionChanged_ = false;
  json::array controls;
  // Each control's Describe also clears that control's marks.
  for (const auto& control : controls_) controls.emplace_back(control->Describe(parts));
  form["controls"] = std::move(controls);
  return form;
}

json::array TUniForm::TakeChanges(TAnswerRuns* runs) {
  json::array changes;
  // The caption change comes ahead of any control's "set" in the list.
  if (captionChanged_) {
    changes.emplace_back(json::object{{"do", "caption"}, {"text", JsonText(caption_)}});
    captionChanged_ = false;
  }
  for (const auto& control : controls_) {
    json::object changed = control->TakeChanges(runs);
    // Controls with nothing marked add no entry, so a form with no changes yields an empty array.
    if (!changed.empty())
      changes.emplace_back(json::object{{"do", "set"}, {"control", control->Name()}, {"props", std::move(changed)}});
  }
  return changes;
}

}  // namespace web
