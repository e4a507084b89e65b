#pragma once
// TUniHTMLFrame: shows an HTML page of the application's own making; its purpose is HTML, so this is
// the one control whose text the browser treats as markup (in a frame of its own).

#include <string>
#include <string_view>

#include "platform/rtl/StringList.h"
#include "platform/web/controls/Control.h"

namespace web {

class TUniHTMLFrame : public TUniControl {
public:
  // The frame's HTML as lines; every change marks the frame's HTML for the next response.
  class TLines {
  public:
    int Count() const { return lines_.Count(); }
    const std::u16string& operator[](int index) const { return lines_[index]; }
    std::u16string Text() const { return lines_.Text(); }
    void Add(std::u16string line);
    void Clear();
    void SetText(std::u16string_view text);

  private:
    friend class TUniHTMLFrame;
    explicit TLines(TUniHTMLFrame& frame) : frame_(frame) {}
    TUniHTMLFrame& frame_;
    rtl::TStringList lines_;
  };

  TUniHTMLFrame(std::string name, TUniForm* form, TUniControl* parent)
      : TUniControl(std::move(name), form, parent), html_(*this) {}

  TLines& HTML() { return html_; }
  const TLines& HTML() const { return html_; }
  // What a screen reader calls the frame's page.
  const std::u16string& Title() const { return title_; }
  void SetTitle(std::u16string title) { Set(title_, std::move(title), pTitle); }

protected:
  enum : int { pHtml = kFirstOwnProp, pTitle };
  static_assert(FitsPropSet(pTitle));
  const char* Kind() const override { return "htmlframe"; }
  void WriteProps(boost::json::object& props, TPropSet which, bool whole) const override;

private:
  TLines html_;
  std::u16string title_;
};

}  // namespace web
