// The drawing a QR code picture costs: its module runs, its comment text and its JPEG file, each
// beside a baseline in the same run (a plain memory fill of the same picture).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"

namespace {

using graphics::TBitmap;

constexpr int Pxmag = 3;
constexpr int QuietZone = 4;

int PictureSide(int version) { return (4 * version + 17 + 2 * QuietZone) * Pxmag; }

// A QR-like picture: light background, a dark run pattern of 3-pixel modules.
void PaintModules(TBitmap& bitmap, int version) {
  const int side = PictureSide(version);
  const int dim = 4 * version + 17;
  bitmap.Canvas().Brush().SetColor(graphics::clWhite);
  bitmap.SetWidth(side);
  bitmap.SetHeight(side);
  bitmap.Canvas().FillRect(0, 0, side, side);
  bitmap.Canvas().Brush().SetColor(graphics::clBlack);
  const int origin = QuietZone * Pxmag;
  for (int y = 0; y < dim; ++y)
    for (int x = 0; x < dim; x += 2)
      if ((x * 31 + y * 17) % 3 == 0)
        bitmap.Canvas().FillRect(origin + x * Pxmag, origin + y * Pxmag, origin + (x + 2) * Pxmag,
                                 origin + (y + 1) * Pxmag);
}

void BM_Baseline_MemoryFill(benchmark::State& state) {
  const int side = PictureSide(static_cast<int>(state.range(0)));
  std::vector<std::uint32_t> pixels(static_cast<size_t>(side) * side);
  for (auto _ : state) {
    std::fill(pixels.begin(), pixels.end(), 0xFFFFFFu);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_FillRectModules(benchmark::State& state) {
  TBitmap bitmap;
  for (auto _ : state) {
    PaintModules(bitmap, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
}

void BM_TextOutComment(benchmark::State& state) {
  TBitmap bitmap;
  bitmap.SetWidth(PictureSide(1));
  bitmap.SetHeight(20);
  for (auto _ : state) bitmap.Canvas().TextOut(0, 0, u"https://example.org/room/Hamburg");
}

void BM_SaveJpeg(benchmark::State& state) {
  TBitmap bitmap;
  PaintModules(bitmap, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(graphics::SaveJpeg(bitmap));
}

void Versions(benchmark::internal::Benchmark* b) {
  b->Arg(3)->Arg(40)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Baseline_MemoryFill)->Apply(Versions);
BENCHMARK(BM_FillRectModules)->Apply(Versions);
BENCHMARK(BM_TextOutComment)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveJpeg)->Apply(Versions);

}  // namespace
