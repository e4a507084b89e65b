#pragma once
// Every limit of the web layer, in one place. Each is applied where the read or the bookkeeping
// happens (Connection, HttpServer, EventSequencer, SessionManager, TUniGUISession), read from the
// ServerLimits the server was made with, whose defaults are these constants; tests make them small.
// The application's own rules (how many rooms, how many new ones an address may make) are in app/.

#include <chrono>
#include <cstddef>

namespace web::limits {

// A request's header block and body; our events are a few hundred bytes.
inline constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

// A connection waits this long for the next request (an open page ticks every 5 s); once its first
// byte is in, the header block must arrive whole within kHeaderTimeout (a client that trickles it
// holds a descriptor for no more than that) and the body within kReadTimeout. A response must be
// written within kWriteTimeout.
inline constexpr auto kReadTimeout = std::chrono::seconds(60);
// A new connection must send its first byte within this: one that never speaks holds a descriptor
// no longer than a trickled header block does.
inline constexpr auto kFirstByteTimeout = std::chrono::seconds(10);
inline constexpr auto kHeaderTimeout = std::chrono::seconds(10);
inline constexpr auto kWriteTimeout = std::chrono::seconds(30);

// On stop, the requests in flight get this long to be answered before the server closes the rest.
inline constexpr auto kStopDrain = std::chrono::seconds(5);

// A session without requests for this long ends; the reaper looks this often.
inline constexpr auto kSessionIdle = std::chrono::minutes(10);
inline constexpr auto kReapInterval = std::chrono::seconds(10);
// An ended session keeps its id this long, so a late event gets the "not initialized" page.
inline constexpr auto kEndedSessionKept = std::chrono::minutes(10);

// Sessions one server holds, and one client address of them (an IPv6 client counts by its /64,
// the block one subscriber is usually given); a page load beyond either gets 503.
inline constexpr std::size_t kMaxSessions = 100000;
inline constexpr std::size_t kMaxSessionsPerAddress = 2000;
// Open connections of one client address; one more is closed as soon as it is accepted. The server
// keeps this at most a quarter of its descriptor budget, so one address cannot take the descriptors.
inline constexpr std::size_t kMaxConnectionsPerAddress = 1000;
// Descriptor pressure: when an accept finds fewer than this share of the budget free (or none),
// idle connections (waiting between requests, or not yet sent a byte) are closed, oldest first,
// until this share is free again; a connection reading or answering a request is never closed.
inline constexpr std::size_t kFreeDescriptorsPercent = 5;
// What a 503 tells the client to wait before trying again.
inline constexpr auto kRetryAfter = std::chrono::seconds(60);
// After a failed accept (no descriptor left, say) the next waits this long: the failure lasts while
// its cause does, and trying again at once would spin a thread; the idle connections closed
// meanwhile give their descriptors back.
inline constexpr auto kFailedAcceptPause = std::chrono::milliseconds(100);

// Events that arrived ahead of their predecessor wait at most this long, at most this many.
inline constexpr std::size_t kMaxParkedEvents = 8;
inline constexpr auto kParkedEventWait = std::chrono::seconds(15);

// Confirmations a session keeps waiting for an answer; the oldest is dropped beyond it.
inline constexpr std::size_t kMaxPendingDialogs = 16;

// The JPEG files made of sessions' compact pictures (their QR codes) that the whole server keeps, so
// a picture fetched again is not encoded again; the least recently asked for goes first. About fifty
// pictures of the longest room names, many hundreds of short ones.
inline constexpr std::size_t kPictureCacheBytes = 4 * 1024 * 1024;

}  // namespace web::limits

namespace web {

// The limits a server runs with; tests make them small.
struct ServerLimits {
  std::size_t maxHeaderBytes = limits::kMaxHeaderBytes;
  std::size_t maxBodyBytes = limits::kMaxBodyBytes;
  std::size_t maxSessions = limits::kMaxSessions;
  std::size_t maxSessionsPerAddress = limits::kMaxSessionsPerAddress;
  std::size_t maxConnectionsPerAddress = limits::kMaxConnectionsPerAddress;
  std::size_t freeDescriptorsPercent = limits::kFreeDescriptorsPercent;
  std::chrono::steady_clock::duration readTimeout = limits::kReadTimeout;
  std::chrono::steady_clock::duration headerTimeout = limits::kHeaderTimeout;
  std::chrono::steady_clock::duration firstByteTimeout = limits::kFirstByteTimeout;
  std::chrono::steady_clock::duration writeTimeout = limits::kWriteTimeout;
  std::chrono::steady_clock::duration stopDrain = limits::kStopDrain;
  std::chrono::steady_clock::duration sessionIdle = limits::kSessionIdle;
  std::chrono::steady_clock::duration endedSessionKept = limits::kEndedSessionKept;
  std::chrono::steady_clock::duration reapInterval = limits::kReapInterval;
  std::chrono::seconds retryAfter = limits::kRetryAfter;
  std::chrono::steady_clock::duration failedAcceptPause = limits::kFailedAcceptPause;
  std::size_t pictureCacheBytes = limits::kPictureCacheBytes;
  std::size_t maxParkedEvents = limits::kMaxParkedEvents;
  std::chrono::steady_clock::duration parkedEventWait = limits::kParkedEventWait;
  std::size_t maxPendingDialogs = limits::kMaxPendingDialogs;
};

}  // namespace web
