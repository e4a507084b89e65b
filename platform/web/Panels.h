/*
 * Declares the container controls. Each writes the common control state under a kind name, and the
 * two plain panels both use "panel". Only TUniPanel writes its state out of line, in Panels.cpp,
 * where its enums become strings.
 */
#pragma once
// The container controls: TUniSimplePanel (a plain box, optionally bordered), TUniContainerPanel
// (a box without border) and TUniPanel (a box with a title bar, optionally collapsible).

#include "platform/web/Control.h"

namespace web {

// Adds nothing to the base control: its state is the common one under the kind "panel".
class TUniContainerPanel : public TUniControl {
public:
  using TUniControl::TUniControl;

protected:
  const char* Kind() const override { return "panel"; }
};

class TUniSimplePanel : public TUniControl {
public:
  using TUniControl::TUniControl;
  void SetBorder(bool border) { border_ = border; }

protected:
  const char* Kind() const override { return "panel"; }
  void WriteState(boost::json::object& state) const override {
    TUniControl::WriteState(state);
    state["border"] = border_;
  }

private:
  bool border_ = false;
};

// taCenter writes "center" and taRightJustify writes "right"; any other value writes "left".
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// The order matters: Panels.cpp indexes its array of direction names by these values, so a new
// value needs a name at the same position there.
enum TCollapseDirection { cdDefault, cdLeft, cdRight, cdTop, cdBottom };

class TUniPanel : public TUniControl {
public:
  using TUniControl::TUniControl;

  void SetTitle(std::u16string title) { title_ = std::move(title); }
  void SetTitleVisible(bool visible) { titleVisible_ = visible; }
  void SetTitleAlign(TAlignment align) { titleAlign_ = align; }
  void SetCaption(std::u16string caption) { caption_ = std::move(caption); }
  void SetCollapsible(bool collapsible) { collapsible_ = collapsible; }
  void SetCollapseDirection(TCollapseDirection direction) { collapseDirection_ = direction; }

protected:
  const char* Kind() const override { return "titlepanel"; }
  void WriteState(boost::json::object& state) const override;

private:
  std::u16string title_, caption_;
  bool titleVisible_ = false, collapsible_ = false;
  TAlignment titleAlign_ = taLeftJustify;
  TCollapseDirection collapseDirection_ = cdDefault;
};

}  // namespace web
