#pragma once
// An event as the browser sends it to /event, and how it runs against a session. The router reads
// it off the request (page/EventRequest.h); RunEvent is the seam the tests use: a session and its
// form, no socket, no browser.

#include <cstdint>
#include <string>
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

// Applies the browser's values, runs the handler, and answers with what changed (JSON), or with the
// terminate page when the main form closed, or with the exception page when the session has no main
// form. The caller keeps the session's events one at a time (its sequencer).
HttpResponse RunEvent(TUniGUISession& session, const Event& event);

// The changes a response carries: the form's property changes, then the queued browser commands.
// runs: where text that many answers share goes in place of being written out (or nullptr).
boost::json::array CollectChanges(TUniGUISession& session, TAnswerRuns* runs = nullptr);

}  // namespace web
