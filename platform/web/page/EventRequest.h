#pragma once
// A request to /event as the router reads it, once: the session and number its target carries, and
// the event its body holds. What runs the event against its session is the session layer's (Event.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/session/Event.h"

namespace web {

// An event's session and number, which its request target also carries
// ("/event?session=<id>&seq=<n>"), so that a request whose body is refused can still be placed.
struct EventNumber {
  std::string session;
  std::uint64_t seq = 0;
};

// The session and number of a request target; nullopt when either is missing or malformed.
std::optional<EventNumber> EventNumberOf(std::string_view target);

// The event of a request body; nullopt for anything malformed.
std::optional<Event> DecodeEvent(std::string_view body);

}  // namespace web
