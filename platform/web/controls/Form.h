#pragma once
// TUniForm: a page of one session. It owns its controls (made from a stored layout) and belongs to
// its session, which hands itself over as the form's host when it adopts the form; the session's
// request thread alone touches it. Setting a non-zero ModalResult closes it.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/json.hpp>

#include "platform/web/controls/Control.h"
#include "platform/web/controls/Dialogs.h"
#include "platform/web/controls/FormHost.h"

namespace web {

class TUniForm : public TComponent {
public:
  explicit TUniForm(std::string name);
  ~TUniForm() override;

  // The page that shows the form; a form not adopted by a session yet has none and raises
  // rtl::Exception.
  FormHost& Host() const;
  void SetHost(FormHost* host) { host_ = host; }

  template <class T>
  T* Add(std::string name, TUniControl* parent) {
    static_assert(std::is_base_of_v<TUniControl, T>);
    auto control = std::make_unique<T>(std::move(name), this, parent);
    T* raw = control.get();
    controls_.push_back(std::move(control));
    return raw;
  }
  TUniControl* FindControl(std::string_view name) const;
  // The named control as a T; a missing control or another kind raises rtl::Exception.
  template <class T>
  T* Find(std::string_view name) const {
    T* control = dynamic_cast<T*>(FindControl(name));
    if (!control) MissingControl(name);
    return control;
  }
  const std::vector<std::unique_ptr<TUniControl>>& Controls() const { return controls_; }

  const std::u16string& Caption() const { return caption_; }
  void SetCaption(std::u16string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    captionChanged_ = true;
  }
  void SetClientSize(int width, int height);

  int ModalResult() const { return modalResult_; }
  // A non-zero result closes the form.
  void SetModalResult(int result);
  bool Closed() const { return closed_; }
  void Close() { closed_ = true; }

  TNotifyEvent OnShow;
  // Runs OnShow; the framework calls it when the session shows the form.
  void Show();

  // The session's dialogs, asked from this form.
  void ShowToast(std::u16string_view text);
  void ShowMessage(std::u16string_view text);
  void MessageDlg(std::u16string_view text, TMsgDlgType type, const TMsgDlgButtons& buttons,
                  TUniDialogCallBackAnonProc callback);

  // The whole form for a new page; it counts as sent. parts: as for TUniControl::Describe.
  boost::json::object Describe(TSharedParts* parts = nullptr);
  // A "set" change for every control (and the caption) marked since the last response.
  boost::json::array TakeChanges(TAnswerRuns* runs = nullptr);

private:
  [[noreturn]] void MissingControl(std::string_view name) const;

  FormHost* host_ = nullptr;
  std::vector<std::unique_ptr<TUniControl>> controls_;
  std::u16string caption_;
  bool captionChanged_ = false;
  int width_ = 0, height_ = 0;
  int modalResult_ = mrNone;
  bool closed_ = false;
};

}  // namespace web
