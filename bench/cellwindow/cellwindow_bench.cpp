/*
 * Writes a project file holding one cell of range(0) block pairs and opens it in a TQuendalModel.
 * It shows cell 1 in a TProgramCellForm on the offscreen Qt platform, then times a full render of
 * the cell surface and a rubber-band selection with the form's mouse tool. The QApplication is
 * created once per process, and the block catalogue loaded, before any model or form is built. The
 * destructor deletes the form before resetting the model it was created on.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

#include "bench/common/cellbench.h"
#include "framework/paintbox.h"
#include "graphical/editors/cellform.h"
#include "graphical/editors/mousetool.h"
#include "graphical/model/projecttext.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/quendalmodel.h"

namespace {

// A cell of constant and D/A port pairs joined by a wire with one bend, ten pairs a row.
QByteArray LargeProject(int pairs) {
    TLines lines = {"MIRELT Tavrissel plus - project file",
                    "Version=1.0",
                    "1",
                    "",
                    "#CELL_START",
                    "ID=1",
                    "NAME=Gross",
                    ""};
    const TLines blocks = cellbench::PairBlocks(pairs);
    lines.insert(lines.end(), blocks.begin(), blocks.end());
    lines.push_back("#CELL_END");
    return QByteArray::fromStdString(JoinLines(lines));
}

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<TQuendalModel> model;
    TProgramCellForm* form = nullptr;

    explicit Window(int pairs) {
        // Static, because the QApplication keeps argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "cellwindow_bench";
        static char* argv[] = {name, nullptr};
        // The lambda runs only once, so later Windows reuse the same application; the platform is
        // set before it is created.
        static QApplication* app = [] {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            auto* a = new QApplication(argc, argv);
            LoadBlockCatalogue();
            return a;
        }();
        (void)app;
        const QString path = dir.filePath("gross.mtp");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(LargeProject(pairs));
        file.close();
        model = std::make_unique<TQuendalModel>();
        model->LoadFromFile(path);
        form = TMDIChildForm::Create<TProgramCellForm>(model.get());
        form->ShowCell(1);
        // Fixed size, so repeated runs render the same view.
        form->resize(800, 600);
    }
    ~Window() {
        delete form;
        model.reset();
    }
};

// A full repaint of the 2000 x 2000 surface: grid, blocks and wires.
void BM_RepaintCell(benchmark::State& state) {
    Window w(int(state.range(0)));
    QImage image(TProgramCellForm::CellSize, TProgramCellForm::CellSize, QImage::Format_RGB32);
    for (auto _ : state) {
        // Each iteration renders the whole surface again into the same image.
        w.form->CellPainter()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["blocks"] = double(w.form->Cell()->Count());
}
BENCHMARK(BM_RepaintCell)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// A rubber band over the whole cell selects every block.
void BM_RubberBandSelect(benchmark::State& state) {
    Window w(int(state.range(0)));
    TMouseTool* tool = w.form->MouseTool();
    for (auto _ : state) {
        TRect r;
        bool update = false;
        // The drag runs from the cell's last pixel to 0,0, covering the 2000 x 2000 surface.
        tool->MouseDown(1999, 1999, r, update);
        tool->MouseMove(0, 0);
        tool->MouseUp(0, 0);
        benchmark::DoNotOptimize(tool->Selection().size());
        // Cleared so the next iteration starts with nothing selected.
        tool->ClearSelection();
    }
}
BENCHMARK(BM_RubberBandSelect)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
