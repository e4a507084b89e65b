#pragma once
// The room list's text form, which fills every session's list box: every name followed by CR LF, the
// empty list giving the empty text. Read as a list box reads the names, without the list's lock.

#include <string>

#include "app/RoomList.h"

inline std::u16string RoomListText(const TRoomList& list) {
  std::u16string text;
  for (int i = 0, count = list.Published(); i < count; ++i) text += list.Item(i) + u"\r\n";
  return text;
}
