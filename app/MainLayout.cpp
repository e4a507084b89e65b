/*
 * Holds the main form's design as constant tables that TMainForm's constructor hands to LoadLayout
 * and BindEvents. Layout lists each control with its parent, alignment and properties. Events
 * names an event, for a control or for the form itself, and a handler name. Handlers maps each
 * such name to a TMainForm member, so the two tables meet only by string. Each of the eight
 * handler names in Events has its entry in Handlers, and a renamed handler must change in both.
 */
#include "app/MainLayout.h"

#include "app/Main.h"
#include "app/RoomList.h"

using namespace web;

namespace {

// Shared by the top strip and the container panels. In Layout, the top strip holds the upper-case
// room name edit, capped at MaxRoomNameLength from RoomList.h, along with the Create button, the
// read-only address and the Copy button. The collapsible right panel holds the list box above a
// 111-high QR code image, and ChatRoom takes the remaining client area. The bottom strip holds
// Close and the two icon buttons, whose imageIndex values follow the order of ImageListIcons. The
// timer ticks every 5000 ms.
constexpr TColor PanelColor = clBtnFace;

// Parents before their children; the image list before the buttons that use it.
constexpr TLayoutItem Layout[] = {
    {.kind = TControlKind::ImageList, .name = "imgList"},
    {.kind = TControlKind::SimplePanel, .name = "UniSimplePanel1", .align = alTop, .height = 49,
     .color = PanelColor, .border = true},
    {.kind = TControlKind::Edit, .name = "edRoom", .parent = "UniSimplePanel1", .left = 24, .top = 12, .width = 145,
     .tabOrder = 1, .emptyText = u"Room Name", .charCase = ecUpperCase, .maxLength = MaxRoomNameLength},
    {.kind = TControlKind::Button, .name = "Create", .parent = "UniSimplePanel1", .left = 175, .top = 11, .width = 75,
     .height = 25, .tabOrder = 2, .caption = u"Create"},
    {.kind = TControlKind::Edit, .name = "edRoomAddress", .parent = "UniSimplePanel1", .left = 283, .top = 13,
     .width = 238, .tabOrder = 3, .emptyText = u"Your room address - Davuraz", .readOnly = true, .color = clSilver},
    {.kind = TControlKind::Button, .name = "BtnCopyConferenceaddress", .parent = "UniSimplePanel1", .left = 527,
     .top = 12, .width = 75, .height = 25, .tabOrder = 4, .caption = u"Copy"},
    {.kind = TControlKind::Panel, .name = "UniPanel1", .align = alRight, .width = 154, .title = u"Rooms",
     .titleVisible = true, .titleAlign = taCenter, .collapsible = true, .collapseDirection = cdRight},
    {.kind = TControlKind::ContainerPanel, .name = "UniContainerPanel3", .parent = "UniPanel1", .align = alBottom,
     .height = 111, .color = PanelColor},
    {.kind = TControlKind::Image, .name = "QrCodeImage", .parent = "UniContainerPanel3", .align = alClient,
     .width = 152, .height = 111, .center = true},
    {.kind = TControlKind::ListBox, .name = "lsRoomList", .parent = "UniPanel1", .align = alClient,
     .borderStyle = ubsNone},
    {.kind = TControlKind::HTMLFrame, .name = "ChatRoom", .align = alClient},
    {.kind = TControlKind::ContainerPanel, .name = "UniContainerPanel1", .align = alBottom, .height = 27,
     .color = PanelColor},
    {.kind = TControlKind::ContainerPanel, .name = "UniContainerPanel2", .parent = "UniContainerPanel1",
     .align = alLeft, .width = 97, .color = PanelColor},
    {.kind = TControlKind::Button, .name = "btnTelegram", .parent = "UniContainerPanel2", .left = 15, .top = 3,
     .width = 27, .height = 21, .hint = u"Telegram Orlanda", .showHint = true, .images = "imgList",
     .imageIndex = 0},
    {.kind = TControlKind::Button, .name = "btnWebsite", .parent = "UniContainerPanel2", .left = 48, .top = 3,
     .width = 27, .height = 21, .accessibleName = u"Website (opens in a new window)", .images = "imgList",
     .imageIndex = 1},
    {.kind = TControlKind::Button, .name = "Close", .parent = "UniContainerPanel1", .align = alRight, .width = 75,
     .caption = u"Close", .modalResult = mrOk},
    {.kind = TControlKind::Timer, .name = "UniTimer1", .interval = 5000},
};

// A null control name binds an event of the form itself.
constexpr TEventBinding Events[] = {
    {nullptr, "OnShow", "UniFormShow"},
    {"UniTimer1", "OnTimer", "UniTimer1Timer"},
    {"lsRoomList", "OnClick", "lsRoomListClick"},
    {"lsRoomList", "OnDblClick", "lsRoomListDblClick"},
    {"Create", "OnClick", "CreateClick"},
    {"BtnCopyConferenceaddress", "OnClick", "BtnCopyConferenceaddressClick"},
    {"btnTelegram", "OnClick", "btnTelegramClick"},
    {"btnWebsite", "OnClick", "btnWebsiteClick"},
};

constexpr THandlerEntry<TMainForm> Handlers[] = {
    {"UniFormShow", &TMainForm::UniFormShow},
    {"btnWebsiteClick", &TMainForm::btnWebsiteClick},
    {"btnTelegramClick", &TMainForm::btnTelegramClick},
    {"CreateClick", &TMainForm::CreateClick},
    {"UniTimer1Timer", &TMainForm::UniTimer1Timer},
    {"lsRoomListDblClick", &TMainForm::lsRoomListDblClick},
    {"BtnCopyConferenceaddressClick", &TMainForm::BtnCopyConferenceaddressClick},
    {"lsRoomListClick", &TMainForm::lsRoomListClick},
};

}  // namespace

// The spans view static arrays, so they stay valid for the whole run.
std::span<const TLayoutItem> MainFormLayout() { return Layout; }
std::span<const TEventBinding> MainFormEvents() { return Events; }
std::span<const THandlerEntry<TMainForm>> MainFormHandlers() { return Handlers; }
