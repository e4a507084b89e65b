#pragma once
// TCanvas: the drawing surface of one bitmap, owned by it and living as long as it. Rectangles are
// written straight into the pixels (exact, never anti-aliased); text goes through Pango and Cairo onto
// the same pixels. Everything is clipped to the picture.

#include <cstdint>
#include <string_view>

#include "platform/graphics/Font.h"
#include "platform/graphics/Graphic.h"

namespace graphics {

class TBitmap;

enum TPenStyle { psSolid, psClear };
enum TBrushStyle { bsSolid, bsClear };

class TPen {
public:
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle style) { style_ = style; }

private:
  TColor color_ = clBlack;
  TPenStyle style_ = psSolid;
};

class TBrush {
public:
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  // bsClear: FillRect paints nothing and TextOut leaves the cell behind the glyphs as it is.
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style) { style_ = style; }

private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

class TCanvas {
public:
  explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen& Pen() { return pen_; }
  const TPen& Pen() const { return pen_; }
  TBrush& Brush() { return brush_; }
  const TBrush& Brush() const { return brush_; }
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  // Copies every attribute of the other font into the canvas's own.
  void SetFont(const TFont& font) { font_.Assign(font); }

  // Paints x in [left, right), y in [top, bottom) in the brush colour; an empty or inverted
  // rectangle paints nothing.
  void FillRect(int left, int top, int right, int bottom);
  // Draws one line of text in the canvas font with the top-left corner of its cell at (x, y). A solid
  // brush paints the cell first; the glyphs are drawn whole, also where their ink overhangs the cell
  // (italics, descenders), and only the picture's edges clip them.
  void TextOut(int x, int y, std::u16string_view text);
  // The cell TextOut would draw for the text, in pixels; 0 wide for an empty text.
  int TextWidth(std::u16string_view text) const;
  int TextHeight(std::u16string_view text) const;

private:
  TBitmap& bitmap_;
  TPen pen_;
  TBrush brush_;
  TFont font_;
};

}  // namespace graphics
