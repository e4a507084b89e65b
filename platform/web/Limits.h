#pragma once
// Every limit of the web layer, in one place. Each is applied where the read or the bookkeeping
// happens (Connection, EventSequencer, SessionManager, TUniGUISession).

#include <chrono>
#include <cstddef>

namespace web::limits {

// A request's header block and body; our events are a few hundred bytes.
inline constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

// A connection waits this long for the next request (an open page ticks every 5 s) and a request
// must arrive whole within it; a response must be written within kWriteTimeout.
inline constexpr auto kReadTimeout = std::chrono::seconds(60);
inline constexpr auto kWriteTimeout = std::chrono::seconds(30);

// A session without requests for this long ends; the reaper looks this often.
inline constexpr auto kSessionIdle = std::chrono::minutes(10);
inline constexpr auto kReapInterval = std::chrono::seconds(10);
// An ended session keeps its id this long, so a late event gets the "not initialized" page.
inline constexpr auto kEndedSessionKept = std::chrono::minutes(10);

// Sessions one server holds; a page load beyond it gets 503.
inline constexpr std::size_t kMaxSessions = 100000;

// Events that arrived ahead of their predecessor wait at most this long, at most this many.
inline constexpr std::size_t kMaxParkedEvents = 8;
inline constexpr auto kParkedEventWait = std::chrono::seconds(15);

// Confirmations a session keeps waiting for an answer; the oldest is dropped beyond it.
inline constexpr std::size_t kMaxPendingDialogs = 16;

// Threads that run the server's I/O and the sessions' handlers.
inline constexpr unsigned kMaxIoThreads = 4;

}  // namespace web::limits
