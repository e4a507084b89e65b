#pragma once
// TRoomList: the string list of room names that every session shares. Unsorted, in the order of
// appending, never shortened; its item search ignores letter case under the server's locale. Any
// thread may call it: one lock, held only for the length of one call, so no read, search or append
// overlaps another.

#include <mutex>
#include <string>
#include <string_view>

#include "platform/rtl/StringList.h"

class TRoomList {
public:
  // Every name followed by CR LF; the empty list gives the empty text.
  std::u16string Text() const;
  int Count() const;
  // The index of the first name equal to the text when letter case is ignored, -1 when none.
  int IndexOf(std::u16string_view name) const;
  void Add(std::u16string name);
  // Search and append as one step: appends the name unless an equal one is there; true when added.
  bool AddIfAbsent(std::u16string name);

private:
  mutable std::mutex mutex_;
  rtl::TStringList items_;
};
