#pragma once
// TRoomList: the room names that every session shares. Unsorted, in the order of appending, never
// shortened, at most MaxRooms; its item search ignores letter case under the server's locale and is
// one lookup in an index of the names, kept beside them. Searches and appends take one lock, held
// for a lookup and an append; the names appended so far are read without it by any number of list
// boxes at once (a web::TItemSource): a name never moves and never changes once it is there. Each
// client address may add only so many rooms in any rolling window (TRoomListLimits).

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/NewRoomRate.h"
#include "platform/web/http/ClientAddress.h"
#include "platform/web/controls/ItemSource.h"

// The most rooms the server keeps, and the longest room name (UTF-16 code units, as a browser's
// maxlength counts them): what one visitor can make the server hold stays bounded.
inline constexpr int MaxRooms = 10000;
inline constexpr int MaxRoomNameLength = 100;
// New rooms one client address (an IPv6 client by its /64) may make in any rolling window: one
// visitor cannot fill the room list that every page carries and every Create needs.
inline constexpr int MaxNewRoomsPerAddress = 100;
inline constexpr auto NewRoomsWindow = std::chrono::hours(1);

// How many new rooms one client address may add in any rolling window; the server runs with the
// defaults, tests make them fit.
struct TRoomListLimits {
  int maxNewRoomsPerAddress = MaxNewRoomsPerAddress;
  std::chrono::steady_clock::duration newRoomsWindow = NewRoomsWindow;
  // The time the window is measured in; tests move it by hand.
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

class TRoomList final : public web::TItemSource, public std::enable_shared_from_this<TRoomList> {
public:
  enum class TAddResult { Added, Exists, Full, TooManyFromAddress };

  explicit TRoomList(TRoomListLimits limits = {});
  TRoomList(const TRoomList&) = delete;
  TRoomList& operator=(const TRoomList&) = delete;

  int Count() const { return Published(); }
  // The index of the first name equal to the text when letter case is ignored, -1 when none.
  int IndexOf(std::u16string_view name) const;
  // Search and append as one step: appends the name unless an equal one is there, the list is full,
  // or the client made its share of new rooms within the window.
  TAddResult AddIfAbsent(std::u16string name, const web::ClientAddress& client);
  // The names appended so far, for a list box; nothing is copied. Needs the list held by a shared_ptr.
  web::TItemsSnapshot Snapshot() const;

  int Published() const override { return published_.load(std::memory_order_acquire); }
  const std::u16string& Item(int index) const override { return At(index).name; }
  std::string_view Utf8(int index) const override { return At(index).utf8; }
  int IndexOf(std::u16string_view text, int limit) const override;

private:
  struct TRoom {
    std::u16string name;
    std::string utf8;
  };
  // Fixed blocks, made as the list reaches them: a name's address never changes.
  static constexpr int kBlock = 1024;
  static constexpr int kBlocks = (MaxRooms + kBlock - 1) / kBlock;

  const TRoom& At(int index) const { return blocks_[static_cast<size_t>(index / kBlock)][index % kBlock]; }
  // Under the lock: the list is not full and the key not in the index.
  void Append(std::u16string name, std::u16string key, std::string utf8);

  const std::function<std::chrono::steady_clock::time_point()> now_;
  mutable std::mutex mutex_;
  std::array<std::unique_ptr<TRoom[]>, kBlocks> blocks_;
  std::atomic<int> published_{0};
  std::unordered_map<std::u16string, int> index_;  // a name's case-folded form -> its first index
  TNewRoomRate newRooms_;  // under mutex_
};
