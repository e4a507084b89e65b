#pragma once
// TUniHTMLFrame: shows an HTML page of the application's own making; its purpose is HTML, so this is
// the one control whose text the browser treats as markup (in a frame of its own).

#include "platform/rtl/StringList.h"
#include "platform/web/Control.h"

namespace web {

class TUniHTMLFrame : public TUniControl {
public:
  using TUniControl::TUniControl;

  rtl::TStringList& HTML() { return html_; }
  const rtl::TStringList& HTML() const { return html_; }

protected:
  const char* Kind() const override { return "htmlframe"; }
  void WriteState(boost::json::object& state) const override;

private:
  rtl::TStringList html_;
};

}  // namespace web
