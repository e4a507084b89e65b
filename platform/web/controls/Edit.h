#pragma once
// TUniEdit: a one-line edit field. The browser sends its text with the next event; a read-only,
// hidden or disabled field ignores what the browser sends.

#include "platform/web/controls/Control.h"

namespace web {

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TUniEdit : public TUniControl {
public:
  using TUniControl::TUniControl;

  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string text) { Set(text_, std::move(text), pText); }
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase charCase) { Set(charCase_, charCase, pCharCase); }
  const std::u16string& EmptyText() const { return emptyText_; }
  void SetEmptyText(std::u16string text) { Set(emptyText_, std::move(text), pPlaceholder); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { Set(readOnly_, readOnly, pReadOnly); }
  // The most UTF-16 code units the user may enter (as a browser's maxlength counts them); 0: no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length) { Set(maxLength_, length < 0 ? 0 : length, pMaxLength); }

  // A string value without control characters (C0 and DEL), held to MaxLength and converted by CharCase (and held to MaxLength again, as
  // case conversion can lengthen it); the browser is sent the resulting text when it differs.
  void ApplyBrowserValue(const boost::json::value& value) override;

protected:
  enum : int { pText = kFirstOwnProp, pPlaceholder, pReadOnly, pCharCase, pMaxLength };
  static_assert(FitsPropSet(pMaxLength));
  const char* Kind() const override { return "edit"; }
  void WriteProps(boost::json::object& props, TPropSet which, bool whole) const override;

private:
  void HoldToMaxLength(std::u16string& text) const;

  std::u16string text_;
  std::u16string emptyText_;
  TEditCharCase charCase_ = ecNormal;
  bool readOnly_ = false;
  int maxLength_ = 0;
};

}  // namespace web
