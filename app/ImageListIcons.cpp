/*
 * Draws the image-list icons in software. DrawIcon samples each of the 16 x 16 pixels on a 4 x 4
 * grid and keeps the samples inside the disc. It blends the disc colour towards white by the share
 * of those samples that the figure callback claims. ImageListIcons and ImageListImages build their
 * results once, in function-local statics. Their order, messenger then website, is what the
 * layout's imageIndex values 0 and 1 refer to.
 */
#include "app/ImageListIcons.h"

#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/graphics/Png.h"

namespace {

constexpr int Size = 16;
constexpr int Samples = 4;  // per pixel side: 16 samples smooth the edges
constexpr double Radius = 7.5;

struct Point {
  double x, y;
};

bool InsidePolygon(const std::vector<Point>& polygon, double x, double y) {
  bool inside = false;
  // Even-odd test: a horizontal ray from the point flips inside at each edge it crosses. j trails
  // i and starts at the last vertex, so the closing edge is tested too; an empty polygon gives
  // false.
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    // The division is reached only when a.y and b.y lie on opposite sides of y, so b.y - a.y is
    // never zero there.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

double DistanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  // Clamping t to 0..1 measures to the nearer end when the foot of the perpendicular falls outside
  // the segment.
  t = std::fmax(0.0, std::fmin(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A disc of the colour (0xBBGGRR) with a white figure on it, as PNG.
std::string DrawIcon(std::uint32_t disc, const std::function<bool(double, double)>& figure) {
  std::vector<std::uint32_t> pixels(Size * Size);
  for (int py = 0; py < Size; ++py) {
    for (int px = 0; px < Size; ++px) {
      int covered = 0, white = 0;
      for (int sy = 0; sy < Samples; ++sy) {
        for (int sx = 0; sx < Samples; ++sx) {
          const double x = px + (sx + 0.5) / Samples, y = py + (sy + 0.5) / Samples;
          if (std::hypot(x - Size / 2.0, y - Size / 2.0) > Radius) continue;
          ++covered;
          if (figure(x, y)) ++white;
        }
      }
      if (!covered) continue;
      auto channel = [&](int shift) {
        const int discPart = static_cast<int>((disc >> shift) & 0xFF);
        // Example: covered 16, white 4 and disc byte 0x2A (42) give (42 * 12 + 255 * 4) / 16 =
        // 1524 / 16 = 95.
        return static_cast<std::uint32_t>((discPart * (covered - white) + 255 * white) / covered);
      };
      // Edge pixels get partial alpha: 8 of 16 samples inside the disc give 255 * 8 / 16 = 127;
      // pixels with none stay 0.
      const std::uint32_t alpha = static_cast<std::uint32_t>(255 * covered / (Samples * Samples));
      pixels[static_cast<size_t>(py * Size + px)] = channel(0) | channel(8) << 8 | channel(16) << 16 | alpha << 24;
    }
  }
  return graphics::EncodePng(Size, Size, pixels);
}

std::string MessengerIcon() {
  const std::vector<Point> plane = {{3.4, 7.9}, {12.4, 4.2}, {10.9, 12.0}, {8.0, 9.9},
                                    {6.4, 11.4}, {6.6, 9.1}, {11.0, 5.5}, {5.9, 8.8}};
  return DrawIcon(0xEEAB2A, [plane](double x, double y) { return InsidePolygon(plane, x, y); });
}

std::string WebsiteIcon() {
  // Three letters w side by side, stroked 1.1 pixels wide.
  std::vector<std::pair<Point, Point>> strokes;
  for (int letter = 0; letter < 3; ++letter) {
    const double left = 2.3 + letter * 3.9;
    const Point w[] = {{left, 6.2}, {left + 0.9, 10.0}, {left + 1.7, 7.4}, {left + 2.5, 10.0}, {left + 3.4, 6.2}};
    for (int i = 0; i < 4; ++i) strokes.emplace_back(w[i], w[i + 1]);
  }
  return DrawIcon(0xD96F1E, [strokes](double x, double y) {
    for (const auto& [a, b] : strokes)
      if (DistanceToSegment({x, y}, a, b) <= 0.55) return true;
    return false;
  });
}

}  // namespace

const std::vector<std::string>& ImageListIcons() {
  static const std::vector<std::string> icons = {MessengerIcon(), WebsiteIcon()};
  return icons;
}

const std::shared_ptr<const web::TUniNativeImageList::TImages>& ImageListImages() {
  static const auto images = web::TUniNativeImageList::Encode(ImageListIcons());
  return images;
}
