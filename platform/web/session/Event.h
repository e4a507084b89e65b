#pragma once
// An event as the browser sends it to /event, and how it runs against a session. RunEvent is the
// seam the tests use: a session and its form, no socket, no browser.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/json.hpp>

#include "platform/web/http/Http.h"

namespace web {

class TUniGUISession;
class TAnswerRuns;

struct Event {
  std::string session;
  std::uint64_t seq = 0;   // 1, 2, 3, ... per page
  std::string control;     // the control's name; empty for a dialog answer
  std::string name;        // "OnClick", "OnDblClick", "OnTimer", or "OnDialog"
  std::vector<std::pair<std::string, boost::json::value>> values;  // changed inputs and list selections
  std::int64_t dialog = 0;  // OnDialog: the dialog's id and the button's result
  int result = 0;
};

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

// Applies the browser's values, runs the handler, and answers with what changed (JSON), or with the
// terminate page when the main form closed, or with the exception page when the session has no main
// form. The caller keeps the session's events one at a time (its sequencer).
HttpResponse RunEvent(TUniGUISession& session, const Event& event);

// The changes a response carries: the form's property changes, then the queued browser commands.
// runs: where text that many answers share goes in place of being written out (or nullptr).
boost::json::array CollectChanges(TUniGUISession& session, TAnswerRuns* runs = nullptr);

}  // namespace web
