#include "platform/web/page/Router.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/web/controls/Form.h"
#include "platform/web/http/Gzip.h"
#include "platform/web/page/EventRequest.h"
#include "platform/web/session/Event.h"
#include "platform/web/session/ImageAddress.h"
#include "platform/web/session/Session.h"
#include "platform/web/session/SessionManager.h"

namespace web {

namespace json = boost::json;

namespace {

HttpResponse MethodNotAllowed(const char* allowed) {
  HttpResponse response = HttpResponse::Text(405, "Method not allowed");
  response.headers.emplace_back("Allow", allowed);
  return response;
}

// The path of a request target: what stands before its query.
std::string_view PathOf(std::string_view target) { return target.substr(0, target.find('?')); }

bool Matches(const Event& event, const EventNumber& number) {
  return event.session == number.session && event.seq == number.seq;
}

std::string ServerTiming(std::chrono::steady_clock::duration spent) {
  char text[48] = "app;dur=";
  const double ms = std::chrono::duration<double, std::milli>(spent).count();
  const auto end = std::to_chars(text + 8, text + sizeof text, ms, std::chars_format::fixed, 3).ptr;
  return std::string(text, end);
}

}  // namespace

Router::Router(SessionManager& sessions, StaticFiles files, PageSettings page)
    : sessions_(sessions), files_(std::move(files)), page_(std::move(page)) {}

void Router::Handle(const HttpRequest& request, Reply reply) {
  // An event's own failures are answered inside its sequencer; this catches the rest (a page that
  // cannot be made), so no request takes a server thread down. A reply that a throw skipped past
  // still answers by itself when it goes.
  try {
    Route(request, reply);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "request %s failed: %s\n", request.target.c_str(), e.what());
    if (reply) reply(HttpResponse::Text(500, "Internal error"));
  }
}

void Router::Route(const HttpRequest& request, Reply& reply) {
  const std::string_view path = PathOf(request.target);
  if (path == "/event") {
    if (request.method != "POST") return reply(MethodNotAllowed("POST"));
    return PostEvent(request, std::move(reply));
  }
  // HEAD is answered as GET; the connection leaves the body out.
  if (request.method != "GET" && request.method != "HEAD") return reply(MethodNotAllowed("GET, HEAD"));
  if (path == "/") return reply(request.method == "HEAD" ? PageHead(request) : NewPage(request));
  if (path.starts_with("/files/")) return reply(files_.Serve(path.substr(7), request));
  if (path.starts_with(ImageAddress::kPrefix)) return reply(Image(path));
  if (path == "/runtime/runtime.js") {
    static const StaticContent script("text/javascript; charset=utf-8", std::string(RuntimeScript()));
    return reply(script.Answer(request));
  }
  if (path == "/runtime/runtime.css") {
    static const StaticContent style("text/css; charset=utf-8", std::string(RuntimeStyle()));
    return reply(style.Answer(request));
  }
  reply(HttpResponse::Text(404, "Not found"));
}

HttpResponse Router::NewPage(const HttpRequest& request) {
  const auto session = sessions_.Create(request.client);
  if (!session) return Unavailable("The server is full; try again later.", sessions_.Limits().retryAfter);
  json::object boot;
  std::u16string title;
  TSharedParts shared;
  session->Sequencer().Locked([&] {
    TUniForm* form = session->MainForm();
    // The id, the one text that differs from page to page, stands apart: the page's other texts
    // recur and are compressed once.
    boot["session"] = shared.Placeholder(std::make_shared<const TSharedJson>(json::string(session->Id())));
    boot["form"] = form->Describe(&shared);
    boot["changes"] = CollectChanges(*session);
    title = form->Caption();
  });
  return RenderPage(page_, title, std::move(boot), shared).Response(AcceptsGzip(request.acceptEncoding));
}

// A health check or a link preview asks for the page's headers alone: it gets them, and no session is
// made for a page that nobody will show.
HttpResponse Router::PageHead(const HttpRequest& request) {
  HttpResponse head{200, "text/html; charset=utf-8", {}, {{kVary, kVariesByEncoding}}};
  if (AcceptsGzip(request.acceptEncoding)) head.headers.emplace_back("Content-Encoding", "gzip");
  return head;
}

void Router::Refuse(const HttpRequest& request, HttpResponse refusal, Reply reply) {
  const bool isEvent = request.method == "POST" && PathOf(request.target) == "/event";
  RefuseEvent(isEvent ? EventNumberOf(request.target) : std::nullopt, std::move(refusal), std::move(reply));
}

void Router::RefuseEvent(const std::optional<EventNumber>& number, HttpResponse refusal, Reply reply) {
  const auto session = number ? sessions_.Find(number->session) : nullptr;
  if (!session) return reply(std::move(refusal));
  session->Touch();
  session->Sequencer().Submit(number->seq, [refusal = std::move(refusal)] { return refusal; }, std::move(reply));
}

void Router::PostEvent(const HttpRequest& request, Reply reply) {
  auto event = DecodeEvent(request.body);
  // The number in the target is the one the event takes; a body that says otherwise is malformed.
  const auto number = EventNumberOf(request.target);
  if (!event || (number && !Matches(*event, *number)))
    return RefuseEvent(number, HttpResponse::Text(400, "Malformed event"), std::move(reply));
  auto session = sessions_.Find(event->session);
  if (!session) return reply(SessionGone());
  session->Touch();
  const std::uint64_t seq = event->seq;
  // A plain pointer: a job runs only inside Submit on this session, whose caller holds it; a
  // waiting job that held the session would keep it alive through its own sequencer.
  auto job = [target = session.get(), event = std::move(*event)] {
    const auto started = std::chrono::steady_clock::now();
    HttpResponse response = RunEvent(*target, event);
    response.headers.emplace_back("Server-Timing", ServerTiming(std::chrono::steady_clock::now() - started));
    return response;
  };
  session->Sequencer().Submit(seq, std::move(job), std::move(reply));
}

HttpResponse Router::Image(std::string_view path) {
  const auto address = ImageAddress::Of(path);
  const auto session = address ? sessions_.Find(address->session) : nullptr;
  auto jpeg = session ? session->Images().Find(address->control, address->version) : nullptr;
  if (!jpeg) return HttpResponse::Text(404, "Not found");
  HttpResponse response{200, "image/jpeg", {}, {{"Cache-Control", "private, max-age=3600"}}};
  // The file goes out as the store gives it, not copied: kept, or for a compact picture the server's
  // cached file (made once, then shared). HEAD is answered from the same file, so its length is the
  // GET's and a picture asked for again is not made again.
  response.parts.push_back(std::move(jpeg));
  return response;
}

}  // namespace web
