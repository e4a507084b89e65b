// Encoder timings: one symbol with the automatic mask at versions 1, 10 and 40 (level L, full data);
// the mask choice's penalty beside a floor loop that only reads the 177 x 177 matrix eight times (the
// penalty of the matrix as it stands, the scorer alone, the whole choice); and the application's road
// for a 40-byte address. Run with repetitions; compare medians.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"
#include "tests/qrcode/QRCodeTestPeer.h"

using namespace qrcode;

namespace {

void BM_BuildSymbol(benchmark::State& state) {
  const int version = static_cast<int>(state.range(0));
  auto q = std::make_unique<TQRCode>();
  TQRCodeTestPeer peer(*q);
  std::string data(static_cast<size_t>(peer.Table(version).ecl[QR_ECL_L].capacity[QR_EM_8BIT]), '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + 7);
  for (auto _ : state) benchmark::DoNotOptimize(peer.Build(data, version, QR_ECL_L, QR_EM_8BIT));
}
BENCHMARK(BM_BuildSymbol)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// A finished version-40 symbol whose matrix the penalty and the floor read.
struct Version40 {
  std::unique_ptr<TQRCode> q = std::make_unique<TQRCode>();
  TQRCodeTestPeer peer{*q};
  Version40() {
    std::string data(2953, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + 7);
    peer.Build(data, 40, QR_ECL_L, QR_EM_8BIT);
  }
};

void BM_PenaltyEightTimes(benchmark::State& state) {
  Version40 s;
  for (auto _ : state)
    for (int mask = 0; mask < 8; ++mask) benchmark::DoNotOptimize(s.peer.EvaluateMaskPattern());
}
BENCHMARK(BM_PenaltyEightTimes)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The floor: read every module of the 177 x 177 matrix eight times and count the dark ones.
void BM_FloorReadEightTimes(benchmark::State& state) {
  Version40 s;
  for (auto _ : state)
    for (int pass = 0; pass < 8; ++pass) {
      int dark = 0;
      for (int i = 0; i < QR_DIM_MAX; ++i)
        for (int j = 0; j < QR_DIM_MAX; ++j) dark += s.peer.Module(i, j) & QR_MM_BLACK;
      benchmark::DoNotOptimize(dark);
    }
}
BENCHMARK(BM_FloorReadEightTimes)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The scorer alone as the mask choice runs it: the placed matrix packed once, eight masks scored.
void BM_ScoreEightMasks(benchmark::State& state) {
  Version40 s;
  for (auto _ : state) benchmark::DoNotOptimize(s.peer.MaskChoicePenalties());
}
BENCHMARK(BM_ScoreEightMasks)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The whole automatic mask choice: eight masks applied and scored, the chosen one applied again.
void BM_SelectMaskPattern(benchmark::State& state) {
  Version40 s;
  s.peer.Masktype() = -1;
  for (auto _ : state) s.peer.SelectMaskPattern();
}
BENCHMARK(BM_SelectMaskPattern)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_ApplicationRoad(benchmark::State& state) {
  const std::string address = "https://meet.example.org/CONFERENCE-ROOM";  // 40 bytes
  for (auto _ : state) {
    auto q = std::make_unique<TQRCode>();
    q->SetAutoVersion(true);
    q->SetPxmag(3);
    q->SetEmode(QR_EM_8BIT);
    q->SetSymbolColor(0x000000);
    q->SetBackColor(0xFFFFFF);
    q->SetCode(address);
    graphics::TPicture picture;
    picture.Assign(q.get());
    q.reset();
    benchmark::DoNotOptimize(graphics::SaveJpeg(*static_cast<graphics::TBitmap*>(picture.Graphic())));
  }
}
BENCHMARK(BM_ApplicationRoad)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
