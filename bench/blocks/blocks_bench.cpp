/*
 * Benchmarks, with Google Benchmark, a program cell built from range(0) block pairs: reading its
 * text into a TBlockList, writing it back, pushing it to the engine and making its bitmap, and
 * also drawing one block with a very long parameter. Each cell benchmark first makes a Fixture,
 * whose engine handle gets page 1 before any TBlockList for cell 1 is built on it. The Fixture is
 * declared before the list, so the list is destroyed before the handle. Work is counted as two
 * items per pair.
 */
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "bench/common/cellbench.h"
#include "engine/include/quendal32.h"
#include "graphical/model/projecttext.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/blocklist.h"
#include "graphical/model/graphblock.h"

namespace {

// A program cell's text: its header, then the block pairs.
TLines LargeCell(int pairs) {
    // The header and its empty line come first; the pairs are appended after them.
    TLines lines = {"ID=1", "NAME=Gross", ""};
    const TLines blocks = cellbench::PairBlocks(pairs);
    lines.insert(lines.end(), blocks.begin(), blocks.end());
    return lines;
}

struct Fixture {
    EngineHandle engine = MoltraneCreate();
    TLines text;
    Fixture(int pairs) : text(LargeCell(pairs)) { MoltraneAddPage(engine, 1, 0); }
    ~Fixture() { MoltraneDestroy(engine); }
};

void BM_LoadCellText(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    // The text is joined once, outside the loop; each iteration splits it again, so the timing
    // covers splitting as well as loading.
    const std::string file = JoinLines(f.text);
    for (auto _ : state) {
        TBlockList cell(1, f.engine);
        cell.LoadFromLines(true, SplitLines(file), 0);
        benchmark::DoNotOptimize(cell.Count());
    }
    // With Arg(500), each iteration counts 1000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_LoadCellText)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_SaveCellText(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    TBlockList cell(1, f.engine);
    // Loaded once, so the loop times only the save and the join.
    cell.LoadFromLines(true, f.text, 0);
    for (auto _ : state) {
        TLines lines;
        cell.SaveToLines(true, lines);
        benchmark::DoNotOptimize(JoinLines(lines).size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_SaveCellText)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_PushToEngine(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    TBlockList cell(1, f.engine);
    cell.LoadFromLines(true, f.text, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(cell.PushToEngine());
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_PushToEngine)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_CellBitmap(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    TBlockList cell(1, f.engine);
    cell.LoadFromLines(true, f.text, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(cell.CreateCellBitmap().width());
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_CellBitmap)->Arg(500)->Unit(benchmark::kMillisecond);

// One block without a picture whose parameter is range(0) MB long, drawn as the cell window
// and the print-out draw it: only the start of the text can be shown.
void BM_DrawLongParameter(benchmark::State& state) {
    TGraphBlock block(65537, nullptr);
    // The size is range(0) shifted by 20, so Arg(10) gives 10 MiB of 'x'.
    block.ParamText.assign(size_t(state.range(0)) << 20, 'x');
    block.Rect = {10, 10, 70, 30};
    QImage image(100, 50, QImage::Format_RGB32);
    for (auto _ : state) {
        // A new painter in each iteration, so each draw starts on a fresh painter and ends it at
        // the end of the iteration.
        QPainter canvas(&image);
        block.Draw(canvas);
    }
}
BENCHMARK(BM_DrawLongParameter)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return cellbench::RunWithCatalogue(argc, argv);
}
