#pragma once
// TStringList: an ordered list of UTF-16 strings, unsorted, in the order of appending. Its item search
// ignores letter case under the process's locale. Not synchronised: an owner shared between threads
// holds its own lock.

#include <string>
#include <string_view>
#include <vector>

namespace rtl {

class TStringList {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  const std::u16string& operator[](int index) const;  // throws ERangeError outside 0..Count-1

  void Add(std::u16string item) { items_.push_back(std::move(item)); }
  void Clear() { items_.clear(); }

  // The index of the first item equal to the text when letter case is ignored, -1 when there is none.
  int IndexOf(std::u16string_view text) const;

  // Every item followed by CR LF; the empty list gives the empty text.
  std::u16string Text() const;
  // Replaces the items by the lines of the text, split at CR LF, a lone CR and a lone LF; a line break
  // after the last line makes no empty item.
  void SetText(std::u16string_view text);

  const std::vector<std::u16string>& Items() const { return items_; }
  bool operator==(const TStringList&) const = default;

private:
  std::vector<std::u16string> items_;
};

}  // namespace rtl
