/*
 * Holds one page's state and queues what handlers ask of the browser. Start makes the registered
 * main module and main form; End frees them and marks the session ended. Each browser request
 * becomes a JSON object appended to outbox_, which TakeOutbox hands over and empties. MessageDlg
 * keeps the callback under a new id until AnswerDialog runs it once.
 */
#include "platform/web/session/Session.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/UString.h"
#include "platform/web/session/CurrentSession.h"
#include "platform/web/controls/Form.h"
#include "platform/web/session/MainModule.h"
#include "platform/web/session/Registry.h"

namespace web {

namespace json = boost::json;

TUniGUISession::TUniGUISession(std::string id, std::u16string title,
                               std::shared_ptr<const TServerMessages> messages, ClientAddress client,
                               const ServerLimits& limits, std::shared_ptr<TPictureJpegCache> jpegs)
    : id_(std::move(id)),
      title_(std::move(title)),
      messages_(std::move(messages)),
      client_(std::move(client)),
      maxPendingDialogs_(limits.maxPendingDialogs),
      images_(id_, std::move(jpegs)),
      sequencer_(limits) {
  // LastSeen starts at creation, so a new session counts as just heard from when idleness is
  // measured.
  Touch();
}

TUniGUISession::~TUniGUISession() {
  // End runs at most once here; a session already ended is not cleared again.
  if (!Ended()) End();
}

void TUniGUISession::Start() {
  SessionScope scope(this);
  const RegisteredClasses& classes = Registered();
  if (!classes.mainModule || !classes.mainForm) throw rtl::Exception(std::string("No main module or main form registered"));
  mainModule_ = classes.mainModule();
  // If making the main module already adopted a form, that form stays the main form and the
  // registered main form class is not made.
  if (!MainForm()) AdoptForm(classes.mainForm());
  MainForm()->Show();
}

// Forms go before the module that gave them out; handlers may look at the session while they go.
void TUniGUISession::End() {
  SessionScope scope(this);
  while (!forms_.empty()) forms_.pop_back();
  mainModule_.reset();
  dialogs_.clear();
  outbox_.clear();
  images_.Clear();
  // Set last, so Ended() turns true only after everything is freed.
  ended_.store(true);
}

void TUniGUISession::AdoptForm(std::unique_ptr<TUniForm> form) {
  form->SetHost(this);
  forms_.push_back(std::move(form));
}

void TUniGUISession::ShowToast(std::u16string_view text) {
  outbox_.emplace_back(json::object{{"do", "toast"}, {"text", rtl::Utf16ToUtf8(text)}});
}

void TUniGUISession::ShowMessage(std::u16string_view text) {
  const std::u16string title = title_.empty() ? u" " : title_;
  outbox_.emplace_back(json::object{{"do", "message"}, {"title", rtl::Utf16ToUtf8(title)}, {"text", rtl::Utf16ToUtf8(text)}});
}

void TUniGUISession::MessageDlg(TComponent* asker, std::u16string_view text, TMsgDlgType type,
                                const TMsgDlgButtons& buttons, TUniDialogCallBackAnonProc callback) {
  const std::int64_t id = nextDialog_++;
  dialogs_[id] = PendingDialog{asker, std::move(callback)};
  // A page that never answers must not make the session grow.
  while (dialogs_.size() > maxPendingDialogs_) dialogs_.erase(dialogs_.begin());
  json::array labels;
  for (TMsgDlgBtn button : buttons) {
    static constexpr const char* kLabels[] = {"Yes", "No", "OK", "Cancel"};
    static constexpr int kResults[] = {mrYes, mrNo, mrOk, mrCancel};
    // Indexed by the button's value, so both arrays must follow TMsgDlgBtn's order.
    labels.emplace_back(json::object{{"label", kLabels[button]}, {"result", kResults[button]}});
  }
  outbox_.emplace_back(json::object{{"do", "confirm"},
                                    {"id", id},
                                    {"type", type == mtConfirmation ? "confirmation" : "message"},
                                    {"title", rtl::Utf16ToUtf8(title_.empty() ? u" " : title_)},
                                    {"text", rtl::Utf16ToUtf8(text)},
                                    {"buttons", std::move(labels)}});
}

void TUniGUISession::AddJS(std::u16string_view script) {
  std::u16string code = rtl::Trim(script);
  if (code.empty()) return;
  // "alert(1)" becomes "alert(1);"; "f();" and text ending in "/" stay as they are.
  if (code.back() != u';' && code.back() != u'/') code += u';';
  outbox_.emplace_back(json::object{{"do", "script"}, {"code", rtl::Utf16ToUtf8(code)}});
}

void TUniGUISession::BrowserWindow(std::u16string_view address, int width, int height,
                                   std::u16string_view windowName, const TBrowserWindowOptions& options) {
  auto yesNo = [](bool on) { return on ? "yes" : "no"; };
  // With 400 by 300 and no option set:
  // "width=400,height=300,scrollbars=no,resizable=no,status=no,menubar=no,location=no".
  const std::string features = "width=" + std::to_string(width) + ",height=" + std::to_string(height) +
                               ",scrollbars=" + yesNo(options.scrollbars) + ",resizable=" + yesNo(options.resizable) +
                               ",status=" + yesNo(options.status) + ",menubar=" + yesNo(options.menubar) +
                               ",location=" + yesNo(options.location);
  outbox_.emplace_back(json::object{{"do", "window"},
                                    {"url", rtl::Utf16ToUtf8(address)},
                                    {"name", rtl::Utf16ToUtf8(windowName)},
                                    {"features", features}});
}

void TUniGUISession::Focus(const std::string& control) {
  outbox_.emplace_back(json::object{{"do", "focus"}, {"control", control}});
}

void TUniGUISession::AnswerDialog(std::int64_t id, int result) {
  const auto it = dialogs_.find(id);
  if (it == dialogs_.end()) return;
  PendingDialog dialog = std::move(it->second);
  // The entry is gone before the callback runs, so a second answer with the same id does nothing,
  // and the callback may open new dialogs.
  dialogs_.erase(it);
  if (dialog.callback) dialog.callback(dialog.asker, result);
}

json::array TUniGUISession::TakeOutbox() { return std::exchange(outbox_, json::array()); }

}  // namespace web
