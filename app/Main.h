#pragma once
// Unit Main: the main form that every session shows as its page, with its handlers.

#include <string>

#include "platform/web/controls/Button.h"
#include "platform/web/controls/Edit.h"
#include "platform/web/controls/Form.h"
#include "platform/web/controls/HtmlFrame.h"
#include "platform/web/controls/Image.h"
#include "platform/web/controls/ImageList.h"
#include "platform/web/controls/ListBox.h"
#include "platform/web/controls/Panels.h"
#include "platform/web/controls/Timer.h"

class TMainForm : public web::TUniForm {
public:
  TMainForm();

  // The controls of the stored layout; the form owns them.
  web::TUniContainerPanel* UniContainerPanel1 = nullptr;
  web::TUniButton* Close = nullptr;
  web::TUniContainerPanel* UniContainerPanel2 = nullptr;
  web::TUniButton* btnTelegram = nullptr;
  web::TUniButton* btnWebsite = nullptr;
  web::TUniNativeImageList* imgList = nullptr;
  web::TUniSimplePanel* UniSimplePanel1 = nullptr;
  web::TUniPanel* UniPanel1 = nullptr;
  web::TUniHTMLFrame* ChatRoom = nullptr;
  web::TUniListBox* lsRoomList = nullptr;
  web::TUniEdit* edRoom = nullptr;
  web::TUniButton* Create = nullptr;
  web::TUniTimer* UniTimer1 = nullptr;
  web::TUniContainerPanel* UniContainerPanel3 = nullptr;
  web::TUniImage* QrCodeImage = nullptr;
  web::TUniEdit* edRoomAddress = nullptr;
  web::TUniButton* BtnCopyConferenceaddress = nullptr;

  // The room (before URL encoding) whose conference this session's frame shows.
  std::u16string ActualRoom;

  void UniFormShow(web::TComponent* Sender);
  void btnWebsiteClick(web::TComponent* Sender);
  void btnTelegramClick(web::TComponent* Sender);
  void CreateClick(web::TComponent* Sender);
  void UniTimer1Timer(web::TComponent* Sender);
  void lsRoomListDblClick(web::TComponent* Sender);
  void BtnCopyConferenceaddressClick(web::TComponent* Sender);
  void lsRoomListClick(web::TComponent* Sender);

  // Puts the room's conference into the page, unless it is the room this session is in.
  void GetARoom(const std::u16string& mRoomName);
};

// The current session's main form, made when the session has none.
TMainForm* MainForm();

// Draws the text as a QR code into the current session's QrCodeImage.
void RenderQrCodeImage(const std::u16string& mText);

// The one-line HTML page with the conference frame on the room address.
std::u16string ConferenceFramePage(std::u16string_view roomAddress);
