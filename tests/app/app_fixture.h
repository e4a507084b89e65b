#pragma once
// A server module with its stored settings and a fresh room list, and sessions of the main form
// without socket or browser: events go in as the browser would send them, answers come out as JSON.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <memory>
#include <string>

#include "app/Main.h"
#include "app/MainModule.h"
#include "app/ServerModule.h"
#include "platform/rtl/UString.h"
#include "platform/web/session/CurrentSession.h"
#include "platform/web/page/EventRequest.h"
#include "platform/web/session/Event.h"
#include "platform/web/session/Session.h"
#include "platform/web/session/SessionManager.h"
#include "tests/web/Changes.h"

class AppFixture : public testing::Test {
public:
  // The first change of that kind (and control), or nullptr.
  static const boost::json::object* Change(const boost::json::value& answer, std::string_view kind,
                                           std::string_view control = {}) {
    return FindChange(answer, kind, control);
  }

protected:
  AppFixture() {
    module_.Prepare({});
    messages_ = std::make_shared<const web::TServerMessages>(module_.ServerMessages);
    mRoomList = std::make_shared<TRoomList>();
  }
  ~AppFixture() override { mRoomList.reset(); }

  // A started session of that client: main module and form made, the form shown.
  std::unique_ptr<web::TUniGUISession> NewSession(web::ClientAddress client = {}) {
    auto session = std::make_unique<web::TUniGUISession>(web::NewSessionId(), module_.Title, messages_, std::move(client));
    session->Start();
    session->MainForm()->Describe();
    return session;
  }

  static TMainForm& Form(web::TUniGUISession& session) { return *static_cast<TMainForm*>(session.MainForm()); }

  // One event, as the browser sends it; the answer's JSON (null for an HTML page).
  boost::json::value Send(web::TUniGUISession& session, const std::string& control, const std::string& event,
                          boost::json::object values = {}, std::int64_t dialog = 0, int result = 0) {
    boost::json::object body{{"session", session.Id()}, {"seq", ++seq_}, {"control", control}, {"event", event},
                             {"values", std::move(values)}};
    if (event == "OnDialog") {
      body["dialog"] = dialog;
      body["result"] = result;
    }
    last_ = web::RunEvent(session, *web::DecodeEvent(boost::json::serialize(body)));
    return last_.contentType.starts_with("application/json") ? boost::json::parse(last_.JoinedBody()) : boost::json::value();
  }

  TUniServerModule module_;
  std::shared_ptr<const web::TServerMessages> messages_;
  std::int64_t seq_ = 0;
  web::HttpResponse last_;
};
