#pragma once
// TUniTimer: the browser sends OnTimer every Interval milliseconds while the page is open and the
// timer is enabled; a tick waits while another event of the page is under way. Not visual.

#include "platform/web/controls/Control.h"

namespace web {

class TUniTimer : public TUniControl {
public:
  using TUniControl::TUniControl;

  int Interval() const { return interval_; }
  void SetInterval(int milliseconds) { Set(interval_, milliseconds, pInterval); }

protected:
  enum : int { pInterval = kFirstOwnProp };
  static_assert(FitsPropSet(pInterval));
  const char* Kind() const override { return "timer"; }
  void WriteProps(boost::json::object& props, TPropSet which, bool whole) const override {
    TUniControl::WriteProps(props, which, whole);
    if (Has(which, pInterval)) props["interval"] = interval_;
  }

private:
  int interval_ = 1000;
};

}  // namespace web
