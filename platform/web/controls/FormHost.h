#pragma once
// FormHost: what a form and its controls ask of the page that shows them: the input focus, a toast,
// a message, a dialog, a picture to serve. The session implements it and hands itself to each form
// it adopts; the form's controls reach it through their form, on the session's request thread.

#include <memory>
#include <string>
#include <string_view>

#include "platform/web/Component.h"
#include "platform/web/controls/Dialogs.h"

namespace web {

class TCompactPicture;

class FormHost {
public:
  // Each goes to the browser with the response to the current request.
  virtual void Focus(const std::string& control) = 0;
  virtual void ShowToast(std::u16string_view text) = 0;
  virtual void ShowMessage(std::u16string_view text) = 0;
  virtual void MessageDlg(TComponent* asker, std::u16string_view text, TMsgDlgType type, const TMsgDlgButtons& buttons,
                          TUniDialogCallBackAnonProc callback) = 0;
  // Keeps the control's JPEG file for the browser and returns its new address; an empty file
  // removes the control's picture and gives "".
  virtual std::string PublishImage(const std::string& control, std::string jpeg) = 0;
  // Keeps the control's picture, whose JPEG is made when the browser asks for it; returns its new
  // address.
  virtual std::string PublishImage(const std::string& control, std::shared_ptr<const TCompactPicture> picture) = 0;

protected:
  ~FormHost() = default;
};

}  // namespace web
