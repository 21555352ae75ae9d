// What keeping a frame's draws costs the real platform layer each frame: a conquest frame's
// 74 draws recorded and the frame marked shown, beside the same 74 draws written into a plain
// array, the least any record could cost, measured in the same run.
#include <benchmark/benchmark.h>

#include <array>

#include "platform/sdl/frame_record.h"

namespace {

using platform::FrameRecord;
using platform::RecordedDraw;

// The conquest screen: its background, the 9 x 8 grid's cells and the protagonist.
constexpr int kCellCount = 72;
constexpr int kTile = 60;
constexpr int kGridLeft = 180;
constexpr int kGridColumns = 8;

template <typename Record>
void drawConquestFrame(Record&& record) {
  record(RecordedDraw{0, 0, 1, 0});
  for (int cell = 0; cell < kCellCount; ++cell) {
    record(RecordedDraw{kGridLeft + cell % kGridColumns * kTile, cell / kGridColumns * kTile,
                        3 + cell % 2, 0});
  }
  record(RecordedDraw{360, 0, 5, 1});
}

void BM_RecordConquestFrame(benchmark::State& state) {
  FrameRecord frames;
  for (auto _ : state) {
    frames.startFrame();
    drawConquestFrame([&](const RecordedDraw& draw) { frames.record(draw); });
    frames.frameShown();
    benchmark::DoNotOptimize(frames.shown().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PlainArrayOfTheSameDraws(benchmark::State& state) {
  std::array<RecordedDraw, FrameRecord::kDrawsPerFrame> draws{};
  for (auto _ : state) {
    std::size_t count = 0;
    drawConquestFrame([&](const RecordedDraw& draw) { draws[count++] = draw; });
    benchmark::DoNotOptimize(draws.data());
    benchmark::DoNotOptimize(count);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RecordConquestFrame);
BENCHMARK(BM_PlainArrayOfTheSameDraws);

}  // namespace

BENCHMARK_MAIN();
