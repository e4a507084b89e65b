#pragma once
// TUniGUISession: one browser page's state: its main module and form, the changes and dialogs queued
// for the browser, the confirmations waiting for an answer, and its images. Owned by the session
// table (and, for the length of a request, by that request); its events run one at a time through
// its sequencer, which is also its lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json.hpp>

#include "platform/web/Limits.h"
#include "platform/web/http/ClientAddress.h"
#include "platform/web/controls/Dialogs.h"
#include "platform/web/controls/FormHost.h"
#include "platform/web/session/EventSequencer.h"
#include "platform/web/session/ImageStore.h"
#include "platform/web/session/ServerMessages.h"

namespace web {

class TPictureJpegCache;
class TUniForm;
class TUniGUIMainModule;

// Window features of BrowserWindow; each is written "yes" or "no".
struct TBrowserWindowOptions {
  bool scrollbars = false, resizable = false, status = false, menubar = false, location = false;
};

class TUniGUISession final : public FormHost {
public:
  using Clock = std::chrono::steady_clock;

  // title: the application's title (message boxes); messages: the server's error pages, shared by
  // every session; client: the address that loaded the page; limits: the server's, of which the
  // session keeps the waiting events' and confirmations' bounds; jpegs: the server's cache of
  // pictures' files (without one, a picture's file is made each time it is asked for).
  TUniGUISession(std::string id, std::u16string title, std::shared_ptr<const TServerMessages> messages,
                 ClientAddress client = {}, const ServerLimits& limits = {},
                 std::shared_ptr<TPictureJpegCache> jpegs = nullptr);
  ~TUniGUISession();
  TUniGUISession(const TUniGUISession&) = delete;
  TUniGUISession& operator=(const TUniGUISession&) = delete;

  const std::string& Id() const { return id_; }
  const std::u16string& Title() const { return title_; }
  const TServerMessages& Messages() const { return *messages_; }
  const std::shared_ptr<const TServerMessages>& SharedMessages() const { return messages_; }
  // Who loaded the page, as the per-address limits count it.
  const ClientAddress& Client() const { return client_; }

  // Makes the main module and the main form of the registered classes and shows the form.
  void Start();
  // Frees the forms and the main module; the session then has no main form.
  void End();

  // True once End has run; safe to ask from any thread.
  bool Ended() const { return ended_.load(); }

  TUniGUIMainModule* UniMainModule() const { return mainModule_.get(); }
  TUniForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
  template <class T>
  T* FindForm() const {
    for (const auto& form : forms_)
      if (auto* found = dynamic_cast<T*>(form.get())) return found;
    return nullptr;
  }
  // The first form adopted is the main form; the session becomes the form's host.
  void AdoptForm(std::unique_ptr<TUniForm> form);

  // What handlers ask of the browser; it goes with the response to the current request.
  void ShowToast(std::u16string_view text) override;
  void ShowMessage(std::u16string_view text) override;
  void MessageDlg(TComponent* asker, std::u16string_view text, TMsgDlgType type, const TMsgDlgButtons& buttons,
                  TUniDialogCallBackAnonProc callback) override;
  // Trims blanks and control characters and appends ";" unless the script ends in ";" or "/".
  void AddJS(std::u16string_view script);
  void BrowserWindow(std::u16string_view address, int width, int height, std::u16string_view windowName,
                     const TBrowserWindowOptions& options);
  void Focus(const std::string& control) override;
  std::string PublishImage(const std::string& control, std::string jpeg) override {
    return images_.Publish(control, std::move(jpeg));
  }
  std::string PublishImage(const std::string& control, std::shared_ptr<const TCompactPicture> picture) override {
    return images_.Publish(control, std::move(picture));
  }

  // Runs the callback of the dialog with that id once, with the result; an unknown id does nothing.
  void AnswerDialog(std::int64_t id, int result);
  // The queued browser commands, in the order they were asked; the queue is then empty.
  boost::json::array TakeOutbox();

  ImageStore& Images() { return images_; }
  EventSequencer& Sequencer() { return sequencer_; }

  // When the browser was last heard from.
  void Touch(Clock::time_point now = Clock::now()) { lastSeen_.store(now.time_since_epoch().count()); }
  Clock::time_point LastSeen() const { return Clock::time_point(Clock::duration(lastSeen_.load())); }

private:
  struct PendingDialog {
    TComponent* asker;
    TUniDialogCallBackAnonProc callback;
  };

  const std::string id_;
  const std::u16string title_;
  const std::shared_ptr<const TServerMessages> messages_;
  const ClientAddress client_;
  std::unique_ptr<TUniGUIMainModule> mainModule_;
  std::vector<std::unique_ptr<TUniForm>> forms_;
  boost::json::array outbox_;
  std::map<std::int64_t, PendingDialog> dialogs_;
  std::int64_t nextDialog_ = 1;
  const std::size_t maxPendingDialogs_;
  ImageStore images_;
  EventSequencer sequencer_;
  std::atomic<Clock::rep> lastSeen_;
  std::atomic<bool> ended_{false};
};

}  // namespace web
