#pragma once
// TUniTimer: the browser sends OnTimer every Interval milliseconds while the page is open and the
// timer is enabled; a tick waits while another event of the page is under way. Not visual.

#include "platform/web/Control.h"

namespace web {

class TUniTimer : public TUniControl {
public:
  using TUniControl::TUniControl;

  int Interval() const { return interval_; }
  void SetInterval(int milliseconds) { interval_ = milliseconds; }

protected:
  const char* Kind() const override { return "timer"; }
  void WriteState(boost::json::object& state) const override {
    TUniControl::WriteState(state);
    state["interval"] = interval_;
  }

private:
  int interval_ = 1000;
};

}  // namespace web
