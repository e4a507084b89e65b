#pragma once
// TUniListBox: a single-selection list of texts. The selection is kept as the number of the selected
// item, so emptying the items and filling them again keeps the item at the same position selected;
// ItemIndex is -1 while that position holds no item.

#include "platform/rtl/StringList.h"
#include "platform/web/Control.h"

namespace web {

enum TUniBorderStyle { ubsDefault, ubsNone };

class TUniListBox : public TUniControl {
public:
  using TUniControl::TUniControl;

  rtl::TStringList& Items() { return items_; }
  const rtl::TStringList& Items() const { return items_; }
  int ItemIndex() const { return selected_ < items_.Count() ? selected_ : -1; }
  // An index outside -1 .. Count-1 selects nothing.
  void SetItemIndex(int index) { selected_ = index >= 0 && index < items_.Count() ? index : -1; }
  void SetBorderStyle(TUniBorderStyle style) { borderStyle_ = style; }

  // The browser's selection: an index the list holds, or -1.
  void ApplyBrowserValue(const boost::json::value& value) override;

protected:
  const char* Kind() const override { return "listbox"; }
  void WriteState(boost::json::object& state) const override;

private:
  rtl::TStringList items_;
  int selected_ = -1;
  TUniBorderStyle borderStyle_ = ubsDefault;
};

}  // namespace web
