#pragma once
// The tests' view into what the new-room rate keeps.

#include <cstddef>

#include "app/NewRoomRate.h"

struct NewRoomRateTestPeer {
  // The records kept and the addresses they belong to.
  static std::size_t Records(const TNewRoomRate& rate) { return rate.records_.size(); }
  static std::size_t Addresses(const TNewRoomRate& rate) { return rate.perClient_.size(); }
};
