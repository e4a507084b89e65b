#include "platform/web/session/Event.h"

#include <cstdio>
#include <exception>

#include "platform/web/session/CurrentSession.h"
#include "platform/web/controls/Form.h"
#include "platform/web/session/Session.h"
#include "platform/web/http/SharedJson.h"

namespace web {

namespace json = boost::json;

namespace {

HttpResponse JsonResponse(int status, const json::value& body) {
  return HttpResponse{status, "application/json; charset=utf-8", json::serialize(body), {}};
}

// The browser's text as one log line: no control character of it reaches the operator's terminal
// or splits the line into a forged one.
std::string LogText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

HttpResponse HtmlPage(std::string page) { return HttpResponse{200, "text/html; charset=utf-8", std::move(page), {}}; }

}  // namespace

json::array CollectChanges(TUniGUISession& session, TAnswerRuns* runs) {
  json::array changes;
  if (TUniForm* form = session.MainForm()) changes = form->TakeChanges(runs);
  for (auto& command : session.TakeOutbox()) changes.push_back(std::move(command));
  return changes;
}

HttpResponse RunEvent(TUniGUISession& session, const Event& event) {
  SessionScope scope(&session);
  TUniForm* form = session.MainForm();
  if (!form) {
    const TServerMessages& messages = session.Messages();
    return HtmlPage(FillTemplate(messages.ExceptionTemplate,
                                 messages.InvalidSessionMessage + u" ( Session is not initialized. )"));
  }
  json::object body;
  try {
    for (const auto& [name, value] : event.values)
      if (TUniControl* control = form->FindControl(name)) control->ApplyBrowserValue(value);

    if (event.name == "OnDialog") {
      session.AnswerDialog(event.dialog, event.result);
    } else if (TUniControl* control = form->FindControl(event.control);
               control && control->Visible() && control->Enabled() && control->Knows(event.name)) {
      control->Fire(event.name);
    }
  } catch (const std::exception& e) {
    // The handler's work so far still goes to the browser, and the user learns that it failed. Only
    // what the browser's values and the handler throw is caught here; the sequencer catches the rest.
    std::fprintf(stderr, "handler of %s.%s failed: %s\n", LogText(event.control).c_str(), LogText(event.name).c_str(),
                 e.what());
    body["error"] = "The server could not complete this action.";
  }
  if (form->Closed()) {
    const auto messages = session.SharedMessages();  // the session's own reference goes with End
    session.End();
    return HtmlPage(FillTemplate(messages->TerminateTemplate, messages->TerminateMessage));
  }
  TAnswerRuns runs;
  body["changes"] = CollectChanges(session, &runs);
  if (runs.Empty()) return JsonResponse(200, body);
  // The shared runs are referred to, with their gzip form made once: the sequencer keeps this answer
  // to replay it, at little cost in memory, and its gzip form costs each answer only its own texts.
  HttpResponse response{200, "application/json; charset=utf-8", {}, {}};
  auto joined = runs.Join(json::serialize(body));
  response.parts = std::move(joined.parts);
  response.sharedGzip = std::move(joined.sharedGzip);
  return response;
}

}  // namespace web
