/*
 * Holds the per-session main form and its handlers. The constructor builds the controls from
 * MainFormLayout, fetches them by name into the public pointers and binds the events by name.
 * Every session reads and appends to the one server-wide mRoomList. Create adds to it through
 * AddIfAbsent, and the timer and OnShow reload the list box from a snapshot. GetARoom is the one
 * step that enters a room: it sets the conference frame, the address edit, the QR code and
 * ActualRoom together.
 */
#include "app/Main.h"

#include "app/Addresses.h"
#include "app/ImageListIcons.h"
#include "app/MainLayout.h"
#include "app/MainModule.h"
#include "app/ServerModule.h"
#include "app/URLEncode.h"
#include "platform/rtl/Ascii.h"
#include "platform/rtl/UString.h"
#include "platform/web/session/CurrentSession.h"
#include "platform/web/session/Registry.h"
#include "platform/web/session/Script.h"
#include "platform/web/session/Session.h"
#include "qrcode/MQRCode.h"

using namespace web;

TMainForm::TMainForm() : TUniForm("MainForm") {
  SetCaption(u"MainForm");
  SetClientSize(MainFormWidth, MainFormHeight);
  // The names looked up below are those of MainFormLayout's items, so the lookups follow this
  // call.
  LoadLayout(*this, MainFormLayout());
  UniContainerPanel1 = Find<TUniContainerPanel>("UniContainerPanel1");
  Close = Find<TUniButton>("Close");
  UniContainerPanel2 = Find<TUniContainerPanel>("UniContainerPanel2");
  btnTelegram = Find<TUniButton>("btnTelegram");
  btnWebsite = Find<TUniButton>("btnWebsite");
  imgList = Find<TUniNativeImageList>("imgList");
  UniSimplePanel1 = Find<TUniSimplePanel>("UniSimplePanel1");
  UniPanel1 = Find<TUniPanel>("UniPanel1");
  ChatRoom = Find<TUniHTMLFrame>("ChatRoom");
  lsRoomList = Find<TUniListBox>("lsRoomList");
  edRoom = Find<TUniEdit>("edRoom");
  Create = Find<TUniButton>("Create");
  UniTimer1 = Find<TUniTimer>("UniTimer1");
  UniContainerPanel3 = Find<TUniContainerPanel>("UniContainerPanel3");
  QrCodeImage = Find<TUniImage>("QrCodeImage");
  edRoomAddress = Find<TUniEdit>("edRoomAddress");
  BtnCopyConferenceaddress = Find<TUniButton>("BtnCopyConferenceaddress");
  // Every form points at the one shared image set, built on first use, instead of drawing its own
  // icons.
  imgList->SetImages(ImageListImages());
  BindEvents<TMainForm>(*this, MainFormEvents(), MainFormHandlers());
}

TMainForm* MainForm() {
  TUniMainModule* module = UniMainModule();
  // Null when the calling thread serves no session's main module.
  return module ? module->GetFormInstance<TMainForm>() : nullptr;
}

void TMainForm::UniFormShow(TComponent*) {
  const std::u16string& title = UniServerModule()->Title;
  // A single blank stands in for an empty title.
  SetCaption(title.empty() ? u" " : title);
  lsRoomList->Items().Assign(mRoomList->Snapshot());
  // Cleared so that GetARoom never refuses the first room entered after the form shows.
  ActualRoom.clear();
}

void TMainForm::UniTimer1Timer(TComponent*) {
  // Reloads from the shared list on every tick, picking up rooms other sessions appended since.
  lsRoomList->Items().Clear();
  lsRoomList->Items().Assign(mRoomList->Snapshot());
}

void TMainForm::lsRoomListClick(TComponent*) {
  // ItemIndex is -1 when nothing is selected; otherwise the edit gets the bare room name, not its
  // address.
  if (lsRoomList->ItemIndex() == -1) return;
  edRoomAddress->SetText(lsRoomList->Items()[lsRoomList->ItemIndex()]);
}

void TMainForm::CreateClick(TComponent*) {
  if (rtl::IsBlank(edRoom->Text())) {
    ShowToast(u"Define a room name");
    edRoom->SetFocus();
    return;
  }
  const std::u16string name = edRoom->Text();
  // The search and the append are one step: of two sessions creating one new name at the same
  // moment, the later one finds the room and is asked to join it.
  switch (mRoomList->AddIfAbsent(name, UniSession()->Client())) {
    case TRoomList::TAddResult::Added:
      GetARoom(name);
      return;
    case TRoomList::TAddResult::Full:
      ShowToast(u"Room list is full");
      edRoom->SetFocus();
      return;
    case TRoomList::TAddResult::TooManyFromAddress:
      ShowToast(u"Too many new rooms from your address: try again later");
      edRoom->SetFocus();
      return;
    case TRoomList::TAddResult::Exists:
      break;
  }
  // Only Exists reaches the dialog; its callback reads edRoom's text when the answer comes, not
  // the name checked above.
  MessageDlg(u"Room already exists. Join ?", mtConfirmation, {mbYes, mbNo}, [this](TComponent*, int ARes) {
    if (ARes != mrYes) return;
    // The list box may not hold a room another session created moments ago; then nothing happens.
    const int index = lsRoomList->Items().IndexOf(edRoom->Text());
    if (index >= 0) GetARoom(lsRoomList->Items()[index]);
  });
}

void TMainForm::lsRoomListDblClick(TComponent*) {
  MessageDlg(u"Hi,  do you really want to change rooms ?", mtConfirmation, {mbYes, mbNo}, [this](TComponent*, int ARes) {
    if (ARes == mrYes && lsRoomList->ItemIndex() >= 0) GetARoom(lsRoomList->Items()[lsRoomList->ItemIndex()]);
  });
  // This runs outside the callback, so the edit gets the encoded name whether or not the change is
  // confirmed.
  if (lsRoomList->ItemIndex() >= 0) edRoomAddress->SetText(URLEncode(lsRoomList->Items()[lsRoomList->ItemIndex()]));
}

// The iframe fills the page and may use the camera, the microphone and full screen.
std::u16string ConferenceFramePage(std::u16string_view roomAddress) {
  return u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head><body><iframe"
         u" src=\"" + std::u16string(roomAddress) + u"\""
         u" style=\"border:0px #ffffff none;\""
         u"name=\"Jitsi\" scrolling=\"no\" frameborder=\"0\" marginheight=\"0px\" marginwidth=\"0px\" height=\"100%\" "
         u"width=\"100%\" allowfullscreen allow='camera; microphone'></iframe>"
         u"</body></html>";
}

void TMainForm::GetARoom(const std::u16string& mRoomName) {
  // A name matching ActualRoom under rtl::SameAsciiText leaves the frame as it is.
  if (rtl::SameAsciiText(ActualRoom, mRoomName)) {
    ShowMessage(ActualRoom + u"-" + mRoomName);
    ShowToast(u"You\u00B4re already at this room homie !");
    return;
  }
  const std::u16string E = URLEncode(mRoomName);
  const std::u16string address = std::u16string(ConferenceBaseAddress) + E;
  // The frame's HTML is cleared first so it holds only the new page; ActualRoom, the address edit
  // and the QR code then all follow the same room.
  ChatRoom->HTML().Clear();
  ChatRoom->HTML().Add(ConferenceFramePage(address));
  ChatRoom->SetTitle(u"Conference room " + mRoomName);
  ActualRoom = mRoomName;
  edRoomAddress->SetText(address);
  RenderQrCodeImage(address);
}

void RenderQrCodeImage(const std::u16string& mText) {
  // Reaches the form through MainForm(), so it needs a current session; the QR object is released
  // when the function returns.
  auto Qr = std::make_unique<qrcode::TQRCode>();
  Qr->SetAutoVersion(true);
  Qr->SetPxmag(3);
  Qr->SetEmode(qrcode::QR_EM_8BIT);
  Qr->SetSymbolColor(0x000000);
  Qr->SetBackColor(0xFFFFFF);
  // 8-bit mode over the UTF-8 bytes of the text, with the version chosen automatically.
  Qr->SetCode(rtl::Utf16ToUtf8(mText));
  MainForm()->QrCodeImage->Picture()->Assign(Qr.get());
}

void TMainForm::BtnCopyConferenceaddressClick(TComponent*) {
  if (!edRoomAddress->Text().empty()) {
    const std::u16string address = std::u16string(ConferenceBaseAddress) + URLEncode(edRoom->Text());
    // One JavaScript string whatever the address holds: an apostrophe of the room name stays text.
    UniSession()->AddJS(u"copyToClipboardSimple(" + JsStringLiteral(address) + u")");
    ShowToast(u"Video Conference address copied to Clipboard. Send it to your guests");
  } else {
    ShowToast(u"Select a Conference room address ou create a new room.");
    edRoom->SetFocus();
  }
}

namespace {

// Resizable and with a status bar; no scroll bars, menu bar or location bar.
constexpr TBrowserWindowOptions LinkWindow{.resizable = true, .status = true};

}  // namespace

void TMainForm::btnTelegramClick(TComponent*) {
  UniSession()->BrowserWindow(MakerTelegramAddress, 0, 0, u"_blank", LinkWindow);
}

void TMainForm::btnWebsiteClick(TComponent*) {
  UniSession()->BrowserWindow(MakerWebsiteAddress, 0, 0, u"_blank", LinkWindow);
}

namespace {
// Registers the form class during static initialisation: the comma expression runs the call to
// give the bool its value.
const bool registered = (web::RegisterAppFormClass<TMainForm>(), true);
}
