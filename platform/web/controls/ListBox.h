#pragma once
// TUniListBox: a single-selection list of texts. Its items are a snapshot of an item source, shown
// without a copy. The selection is kept as the number of the selected item, so emptying the items
// and filling them again keeps the item at the same position selected; ItemIndex is -1 while that
// position holds no item. A source that only grew since the browser got it costs the browser the
// new items alone.

#include <string>
#include <string_view>

#include "platform/web/controls/Control.h"
#include "platform/web/controls/ItemSource.h"

namespace web {

enum TUniBorderStyle { ubsDefault, ubsNone };

class TUniListBox : public TUniControl {
public:
  class TItems {
  public:
    int Count() const { return snapshot_.count; }
    const std::u16string& operator[](int index) const;  // throws ERangeError outside 0..Count-1
    // The index of the first item equal to the text when letter case is ignored, -1 when none.
    int IndexOf(std::u16string_view text) const;

    void Clear();
    // The snapshot's items become the items; nothing is copied.
    void Assign(TItemsSnapshot snapshot);
    const TItemsSnapshot& Snapshot() const { return snapshot_; }

  private:
    friend class TUniListBox;
    explicit TItems(TUniListBox& list) : list_(list) {}
    TUniListBox& list_;
    TItemsSnapshot snapshot_;
  };

  TUniListBox(std::string name, TUniForm* form, TUniControl* parent)
      : TUniControl(std::move(name), form, parent), items_(*this) {}

  TItems& Items() { return items_; }
  const TItems& Items() const { return items_; }
  int ItemIndex() const { return selected_ < items_.Count() ? selected_ : -1; }
  // An index outside -1 .. Count-1 selects nothing.
  void SetItemIndex(int index);
  void SetBorderStyle(TUniBorderStyle style) { Set(borderStyle_, style, pBorder); }

  // The browser's selection: an index the list holds, or -1.
  void ApplyBrowserValue(const boost::json::value& value) override;

protected:
  enum : int { pItems = kFirstOwnProp, pItemIndex, pBorder };
  static_assert(FitsPropSet(pBorder));
  const char* Kind() const override { return "listbox"; }
  void WriteProps(boost::json::object& props, TPropSet which, bool whole) const override {
    WriteChanges(props, which, whole);
  }
  void ChangesTaken(bool whole) override;

private:
  // What the browser holds: the items of this snapshot and this ItemIndex.
  struct TBrowserHolds {
    TItemsSnapshot items;
    int itemIndex = -1;
  };

  void ItemsChanged();
  // Writes what differs from the record; the record stays as it is until the changes are taken.
  void WriteChanges(boost::json::object& props, TPropSet which, bool whole) const;
  void WriteItems(boost::json::object& props, bool whole) const;

  TItems items_;
  int selected_ = -1;
  TUniBorderStyle borderStyle_ = ubsDefault;
  TBrowserHolds browser_;
};

}  // namespace web
