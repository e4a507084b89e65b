#pragma once
// TFont: the attributes of a text face (name, size, style, colour, character set). A plain value held
// by a canvas or by its user; it renders nothing itself.

#include <cstdint>
#include <string>

#include "platform/graphics/Graphic.h"

namespace graphics {

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// A set of TFontStyle bits.
using TFontStyles = std::uint8_t;
constexpr TFontStyles operator|(TFontStyle a, TFontStyle b) { return static_cast<TFontStyles>(+a | +b); }
constexpr TFontStyles operator|(TFontStyles a, TFontStyle b) { return static_cast<TFontStyles>(a | +b); }

constexpr int DEFAULT_CHARSET = 1;

class TFont {
public:
  static constexpr const char16_t* DefaultName = u"DejaVu Sans";
  static constexpr int DefaultSize = 8;  // points at 96 dpi
  // Keeps an absurd size from asking the rasteriser for glyphs of gigabytes.
  static constexpr double MaxPixelSize = 1000.0;

  TFont() = default;

  const std::u16string& Name() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }
  // Points at 96 dpi; a negative size is a height in pixels, 0 gives the default size. Text is laid
  // out at most MaxPixelSize pixels high.
  int Size() const { return size_; }
  void SetSize(int points) { size_ = points; }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style) { style_ = style; }
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  // Kept for the font's user; glyphs are chosen from the Unicode text whatever it says.
  int Charset() const { return charset_; }
  void SetCharset(int charset) { charset_ = charset; }

  // Copies every attribute of the other font.
  void Assign(const TFont& source);

  // The size in pixels that text is laid out at.
  double PixelSize() const;

  bool operator==(const TFont&) const = default;

private:
  std::u16string name_ = DefaultName;
  int size_ = DefaultSize;
  TFontStyles style_ = 0;
  TColor color_ = clBlack;
  int charset_ = DEFAULT_CHARSET;
};

}  // namespace graphics
