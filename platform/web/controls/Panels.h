/*
 * Each setter stores its value through Set together with the property it marks. Each WriteProps
 * writes the common properties first, then those of its own that are in the set. Both plain panels
 * reach the browser as kind "panel", and the titled one as "titlepanel".
 */
#pragma once
// The container controls: TUniSimplePanel (a plain box, optionally bordered), TUniContainerPanel
// (a box without border) and TUniPanel (a box with a title bar, optionally collapsible).

#include "platform/web/controls/Control.h"

namespace web {

class TUniContainerPanel : public TUniControl {
public:
  using TUniControl::TUniControl;

protected:
  const char* Kind() const override { return "panel"; }
};

class TUniSimplePanel : public TUniControl {
public:
  using TUniControl::TUniControl;
  void SetBorder(bool border) { Set(border_, border, pBorder); }

protected:
  // Own properties are numbered from kFirstOwnProp; the assertion checks that the last one fits a
  // TPropSet.
  enum : int { pBorder = kFirstOwnProp };
  static_assert(FitsPropSet(pBorder));
  const char* Kind() const override { return "panel"; }
  void WriteProps(boost::json::object& props, TPropSet which, bool whole) const override {
    TUniControl::WriteProps(props, which, whole);
    if (Has(which, pBorder)) props["border"] = border_;
  }

private:
  bool border_ = false;
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// TUniPanel::WriteProps uses these values as indexes into its list of direction words, so adding
// or reordering values here changes what is sent.
enum TCollapseDirection { cdDefault, cdLeft, cdRight, cdTop, cdBottom };

class TUniPanel : public TUniControl {
public:
  using TUniControl::TUniControl;

  // The title shows only while it is visible, so both writers mark it.
  void SetTitle(std::u16string title) { Set(title_, std::move(title), pTitle); }
  // Compares by hand instead of calling Set because two properties are marked; an unchanged value
  // marks neither.
  void SetTitleVisible(bool visible) {
    if (visible == titleVisible_) return;
    titleVisible_ = visible;
    MarkChanged(pTitleVisible);
    MarkChanged(pTitle);
  }
  void SetTitleAlign(TAlignment align) { Set(titleAlign_, align, pTitleAlign); }
  void SetCaption(std::u16string caption) { Set(caption_, std::move(caption), pCaption); }
  void SetCollapsible(bool collapsible) { Set(collapsible_, collapsible, pCollapsible); }
  void SetCollapseDirection(TCollapseDirection direction) { Set(collapseDirection_, direction, pCollapseDirection); }

protected:
  enum : int { pTitle = kFirstOwnProp, pTitleVisible, pTitleAlign, pCaption, pCollapsible, pCollapseDirection };
  static_assert(FitsPropSet(pCollapseDirection));
  const char* Kind() const override { return "titlepanel"; }
  void WriteProps(boost::json::object& props, TPropSet which, bool whole) const override;

private:
  std::u16string title_, caption_;
  bool titleVisible_ = false, collapsible_ = false;
  TAlignment titleAlign_ = taLeftJustify;
  TCollapseDirection collapseDirection_ = cdDefault;
};

}  // namespace web
