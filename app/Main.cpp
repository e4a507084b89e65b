#include "app/Main.h"

#include "app/ImageListIcons.h"
#include "app/MainLayout.h"
#include "app/MainModule.h"
#include "app/ServerModule.h"
#include "platform/web/Registry.h"

using namespace web;

TMainForm::TMainForm() : TUniForm("MainForm") {
  SetCaption(u"MainForm");
  SetClientSize(MainFormWidth, MainFormHeight);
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
  for (const std::string& png : ImageListIcons()) imgList->Add(png);
  BindEvents<TMainForm>(*this, MainFormEvents(), MainFormHandlers());
}

TMainForm* MainForm() {
  TUniMainModule* module = UniMainModule();
  return module ? module->GetFormInstance<TMainForm>() : nullptr;
}

void TMainForm::UniFormShow(TComponent*) {
  const std::u16string& title = UniServerModule()->Title;
  SetCaption(title.empty() ? u" " : title);
  lsRoomList->Items().SetText(mRoomList->Text());
  ActualRoom.clear();
}

void TMainForm::UniTimer1Timer(TComponent*) {
  lsRoomList->Items().Clear();
  lsRoomList->Items().SetText(mRoomList->Text());
}

void TMainForm::lsRoomListClick(TComponent*) {
  if (lsRoomList->ItemIndex() == -1) return;
  edRoomAddress->SetText(lsRoomList->Items()[lsRoomList->ItemIndex()]);
}

namespace {
const bool registered = (web::RegisterAppFormClass<TMainForm>(), true);
}
