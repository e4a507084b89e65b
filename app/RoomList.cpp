#include "app/RoomList.h"

#include "platform/rtl/UString.h"

namespace {

// Two names match exactly when their case-folded forms are equal: this is rtl::SameText's relation.
std::u16string Key(std::u16string_view name) { return rtl::LowerCase(name); }

}  // namespace

TRoomList::TRoomList(TRoomListLimits limits)
    : now_(std::move(limits.now)), newRooms_(limits.maxNewRoomsPerAddress, limits.newRoomsWindow) {}

int TRoomList::IndexOf(std::u16string_view name) const {
  const std::u16string key = Key(name);
  std::lock_guard lock(mutex_);
  const auto it = index_.find(key);
  return it == index_.end() ? -1 : it->second;
}

int TRoomList::IndexOf(std::u16string_view text, int limit) const {
  const int index = IndexOf(text);
  return index < limit ? index : -1;
}

TRoomList::TAddResult TRoomList::AddIfAbsent(std::u16string name, const web::ClientAddress& client) {
  // The case folding and the UTF-8 form are made before the lock, which then covers one lookup, the
  // client's count and one append: concurrent creators of one address cannot pass its share.
  std::u16string key = Key(name);
  std::string utf8 = rtl::Utf16ToUtf8(name);
  std::lock_guard lock(mutex_);
  if (index_.contains(key)) return TAddResult::Exists;
  // Read under the lock, so the records stay in the order of their times.
  const auto now = now_();
  if (!newRooms_.Allows(client, now)) return TAddResult::TooManyFromAddress;
  if (Published() >= MaxRooms) return TAddResult::Full;
  Append(std::move(name), std::move(key), std::move(utf8));
  newRooms_.Record(client, now);
  return TAddResult::Added;
}

void TRoomList::Append(std::u16string name, std::u16string key, std::string utf8) {
  const int index = published_.load(std::memory_order_relaxed);
  auto& block = blocks_[static_cast<size_t>(index / kBlock)];
  if (!block) block = std::make_unique<TRoom[]>(kBlock);
  TRoom& room = block[index % kBlock];
  room.utf8 = std::move(utf8);
  room.name = std::move(name);
  index_.emplace(std::move(key), index);  // an equal name already there keeps its first index
  // Readers see the room whole once they see the new count.
  published_.store(index + 1, std::memory_order_release);
}

web::TItemsSnapshot TRoomList::Snapshot() const { return {shared_from_this(), Published()}; }
