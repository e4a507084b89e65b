#include "platform/graphics/TextRenderer.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include <pango/pangocairo.h>

#include "platform/graphics/Graphic.h"
#include "platform/rtl/UString.h"

namespace graphics::text {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
struct AttrListUnref {
  void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
struct FontOptionsDestroy {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

using FontMapPtr = std::unique_ptr<PangoFontMap, GObjectUnref>;
using ContextPtr = std::unique_ptr<PangoContext, GObjectUnref>;
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;

// Cairo refuses image surfaces with a side longer than this; larger cells are drawn in tiles.
constexpr int CairoMaxSide = 32767;
constexpr std::uint32_t RgbMask = 0x00FFFFFFu;

std::mutex& TextMutex() {
  static std::mutex mutex;
  return mutex;
}

ContextPtr MakeContext(PangoFontMap* fontMap) {
  ContextPtr context(pango_font_map_create_context(fontMap));
  std::unique_ptr<cairo_font_options_t, FontOptionsDestroy> options(cairo_font_options_create());
  // Grey anti-aliasing treats the three channels alike, which the channel swap in Draw relies on;
  // whole-pixel metrics keep the cells integral.
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(context.get(), options.get());
  return context;
}

// The one context every text is laid out in, so that measuring and drawing agree. Our own font map
// rather than Pango's per-thread default, since callers come from any thread. Guarded by TextMutex.
PangoContext* Context() {
  static FontMapPtr fontMap(pango_cairo_font_map_new());
  static ContextPtr context = MakeContext(fontMap.get());
  return context.get();
}

LayoutPtr MakeLayout(const TFont& font, std::u16string_view text) {
  LayoutPtr layout(pango_layout_new(Context()));

  std::unique_ptr<PangoFontDescription, FontDescriptionFree> description(pango_font_description_new());
  pango_font_description_set_family(description.get(), rtl::Utf16ToUtf8(font.Name()).c_str());
  pango_font_description_set_absolute_size(description.get(), font.PixelSize() * PANGO_SCALE);
  pango_font_description_set_weight(description.get(),
                                    font.Style() & fsBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description.get(),
                                   font.Style() & fsItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout.get(), description.get());

  if (font.Style() & (fsUnderline | fsStrikeOut)) {
    std::unique_ptr<PangoAttrList, AttrListUnref> attributes(pango_attr_list_new());
    if (font.Style() & fsUnderline)
      pango_attr_list_insert(attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.Style() & fsStrikeOut)
      pango_attr_list_insert(attributes.get(), pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout.get(), attributes.get());
  }

  // One line, as TextOut draws: a line break in the text shows as a glyph, not a new line.
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  const std::string utf8 = rtl::Utf16ToUtf8(text);
  pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
  return layout;
}

Cell CellOf(PangoLayout* layout) {
  Cell cell;
  pango_layout_get_pixel_size(layout, &cell.width, &cell.height);
  return cell;
}

double Channel(TColor color, int shift) { return ((color >> shift) & 0xFF) / 255.0; }

}  // namespace

Cell Measure(const TFont& font, std::u16string_view text) {
  std::lock_guard lock(TextMutex());
  return CellOf(MakeLayout(font, text).get());
}

void Draw(std::uint32_t* pixels, int width, int height, int x, int y, const TFont& font,
          std::u16string_view text) {
  std::lock_guard lock(TextMutex());
  LayoutPtr layout = MakeLayout(font, text);

  // The surface covers the glyphs' ink, which may reach past the cell (italic overhangs, descenders
  // of some faces), and no more of the picture than that: only the picture's edges clip the glyphs.
  PangoRectangle ink{};
  pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
  if (ink.width <= 0 || ink.height <= 0) return;
  const std::int64_t left = std::max<std::int64_t>(std::int64_t{x} + ink.x, 0);
  const std::int64_t top = std::max<std::int64_t>(std::int64_t{y} + ink.y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + ink.x + ink.width, width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + ink.y + ink.height, height);
  if (left >= right || top >= bottom) return;

  const int stride = width * static_cast<int>(sizeof(std::uint32_t));
  for (std::int64_t tileTop = top; tileTop < bottom; tileTop += CairoMaxSide) {
    for (std::int64_t tileLeft = left; tileLeft < right; tileLeft += CairoMaxSide) {
      const int tileWidth = static_cast<int>(std::min<std::int64_t>(CairoMaxSide, right - tileLeft));
      const int tileHeight = static_cast<int>(std::min<std::int64_t>(CairoMaxSide, bottom - tileTop));
      auto* origin = pixels + tileTop * width + tileLeft;
      std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(origin), CAIRO_FORMAT_RGB24, tileWidth, tileHeight, stride));
      if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw EOutOfResources(std::string("Cannot draw text: ") +
                              cairo_status_to_string(cairo_surface_status(surface.get())));
      std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(surface.get()));
      // Cairo's pixels are 0x00RRGGBB, ours 0x00BBGGRR: giving cairo our blue as its red and our red
      // as its blue puts every channel where we keep it.
      cairo_set_source_rgb(cr.get(), Channel(font.Color(), 16), Channel(font.Color(), 8),
                           Channel(font.Color(), 0));
      cairo_move_to(cr.get(), static_cast<double>(x - tileLeft), static_cast<double>(y - tileTop));
      pango_cairo_show_layout(cr.get(), layout.get());
      cairo_surface_flush(surface.get());
    }
  }

  // Cairo may set the unused top byte; a TColor keeps it 0.
  for (std::int64_t row = top; row < bottom; ++row)
    for (std::uint32_t* p = pixels + row * width + left, *end = pixels + row * width + right; p != end; ++p)
      *p &= RgbMask;
}

}  // namespace graphics::text
