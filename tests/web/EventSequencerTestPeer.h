#pragma once
// The tests' view into a session's sequencer.

#include <cstddef>
#include <mutex>

#include "platform/web/session/EventSequencer.h"

namespace web {

struct EventSequencerTestPeer {
  // How many events wait for their predecessor.
  static std::size_t Waiting(const EventSequencer& sequencer) {
    std::lock_guard lock(sequencer.mutex_);
    return sequencer.parked_.size();
  }
};

}  // namespace web
