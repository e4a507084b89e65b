#pragma once
// TUniEdit: a one-line edit field. The browser sends its text with the next event; a read-only,
// hidden or disabled field ignores what the browser sends.

#include "platform/web/Control.h"

namespace web {

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TUniEdit : public TUniControl {
public:
  using TUniControl::TUniControl;

  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string text) { text_ = std::move(text); }
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase charCase) { charCase_ = charCase; }
  const std::u16string& EmptyText() const { return emptyText_; }
  void SetEmptyText(std::u16string text) { emptyText_ = std::move(text); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  // A string value, converted by CharCase; the browser is sent the converted text when it differs.
  void ApplyBrowserValue(const boost::json::value& value) override;

protected:
  const char* Kind() const override { return "edit"; }
  void WriteState(boost::json::object& state) const override;

private:
  std::u16string text_;
  std::u16string emptyText_;
  TEditCharCase charCase_ = ecNormal;
  bool readOnly_ = false;
};

}  // namespace web
