#pragma once
// Unit ServerModule: the process's server module with its stored settings, the shared room list and
// the start page.

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "app/RoomList.h"
#include "platform/web/server/ServerModule.h"

class TUniServerModule : public web::TUniGUIServerModule {
public:
  void UniGUIServerModuleBeforeInit(web::TComponent* Sender);
  void UniGUIServerModuleDestroy(web::TComponent* Sender);

protected:
  void FirstInit() override;
  void LoadStoredSettings() override;
};

// The room names of the whole server: made by UniGUIServerModuleBeforeInit before the server listens,
// freed by UniGUIServerModuleDestroy after every session has ended. Shared, so that the list boxes
// can show its names without copying them.
extern std::shared_ptr<TRoomList> mRoomList;

TUniServerModule* UniServerModule();

// Opens page with the desktop's opener; its failures reach the operator as a message.
void ExploreWeb(std::u16string_view page);

// "http://localhost:<port>?RefreshTime=" and the local time as yyyymmddhhmmss.
std::u16string StartPageAddress(unsigned port, const std::tm& localTime);
