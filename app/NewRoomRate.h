#pragma once
// TNewRoomRate: the rooms each client address made within the last window, so that one more beyond
// the cap can be refused. It keeps one record per room made within the window, oldest first, and
// drops records as they leave it: it never holds more records than the room list holds rooms. Not
// thread-safe: the room list calls it under its own lock, which makes the check and the append one
// step.

#include <chrono>
#include <cstddef>
#include <deque>
#include <unordered_map>

#include "platform/web/http/ClientAddress.h"

class TNewRoomRate {
public:
  using Clock = std::chrono::steady_clock;

  // perAddress: the rooms one address may make within any window of that length.
  TNewRoomRate(int perAddress, Clock::duration window) : perAddress_(perAddress), window_(window) {}

  // Whether the client may make one more room now. Forgets the records that left the window; now
  // never goes back between calls.
  bool Allows(const web::ClientAddress& client, Clock::time_point now);
  // Counts a room the client made now.
  void Record(const web::ClientAddress& client, Clock::time_point now);

private:
  friend struct NewRoomRateTestPeer;  // the tests' view of what is kept

  struct TRecord {
    Clock::time_point made;
    web::ClientAddress client;
  };
  void forgetBefore(Clock::time_point now);

  const int perAddress_;
  const Clock::duration window_;
  std::deque<TRecord> records_;  // in the order made
  std::unordered_map<web::ClientAddress, int, web::ClientAddressHash> perClient_;  // records of each
};
