/*
 * Slides the window forward on each check and keeps each address's count equal to its records.
 */
#include "app/NewRoomRate.h"

void TNewRoomRate::forgetBefore(Clock::time_point now) {
  // A room made exactly one window ago no longer counts.
  while (!records_.empty() && records_.front().made <= now - window_) {
    const auto it = perClient_.find(records_.front().client);
    // Every record was counted by Record, so find succeeds; erasing at zero keeps the map to
    // addresses still in the window.
    if (--it->second == 0) perClient_.erase(it);
    records_.pop_front();
  }
}

bool TNewRoomRate::Allows(const web::ClientAddress& client, Clock::time_point now) {
  forgetBefore(now);
  const auto it = perClient_.find(client);
  return (it == perClient_.end() ? 0 : it->second) < perAddress_;
}

void TNewRoomRate::Record(const web::ClientAddress& client, Clock::time_point now) {
  records_.push_back({now, client});
  ++perClient_[client];
}
