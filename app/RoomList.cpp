#include "app/RoomList.h"

std::u16string TRoomList::Text() const {
  std::lock_guard lock(mutex_);
  return items_.Text();
}

int TRoomList::Count() const {
  std::lock_guard lock(mutex_);
  return items_.Count();
}

int TRoomList::IndexOf(std::u16string_view name) const {
  std::lock_guard lock(mutex_);
  return items_.IndexOf(name);
}

void TRoomList::Add(std::u16string name) {
  std::lock_guard lock(mutex_);
  items_.Add(std::move(name));
}

bool TRoomList::AddIfAbsent(std::u16string name) {
  std::lock_guard lock(mutex_);
  if (items_.IndexOf(name) >= 0) return false;
  items_.Add(std::move(name));
  return true;
}
