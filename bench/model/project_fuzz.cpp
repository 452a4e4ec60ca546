// Damages project files at random and checks how the program takes them.
//
//   project_fuzz [seed] [count]
//
// Each run takes one of the example projects, a project of one block of every kind or a small
// project of three tables and two cells, as the program saves them, damages one to three of its
// lines (deleted, doubled, swapped with the next, the file cut there, a number replaced, a marker
// line inserted), opens it, saves it, opens the save and saves again.
//
// A section is intact when no damage deleted, swapped, cut off or changed one of its lines nor
// inserted a line between them; a doubled line takes nothing away. Every intact table, and every
// intact block of a cell whose header is intact and whose wires come from intact blocks, must be
// in the first save as it was or as the damaged text holds it (a block by its cell's name and its
// number there). A loss or change counts as told when a message of the open names the block with
// its cell, or the file; a loss no message told is a fault.
//
// The second save must equal the first, the second open must tell nothing but the faults that are
// told at every open, every cell must hold unique block numbers of its own and have its engine
// page. The tables and cells of the damaged text are also pasted, the cells as a cell and as
// blocks, and checked alike; the undo of each paste gives the project before it, the redo the
// project after it. The counts and the kinds of fault, each with the number of projects that
// showed it, go to the standard output; the exit status is 2 when a fault was found.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "bench/model/project_sections.h"
#include "graphical/model/projecttext.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/conversiontable.h"
#include "graphical/model/graphblock.h"
#include "graphical/model/quendalmodel.h"
#include "graphical/tests/projectfixture.h"
#include "platform/qt/dialogs.h"

namespace {

// What every open tells again, as long as the file holds it.
const QRegularExpression
    Lasting(QStringLiteral("Unbekannter Blocktyp|hat keinen Blocktyp|Bitmapdatei|Tabellendatei|"
                           "Fehler beim Lesen der Programmzelle"));

// The first lines of a project: the table-name counter and the tables, each its name line and
// its rows.
TLines ProjectWithTables(const char* counter, std::initializer_list<TLines> tables) {
    TLines lines = {"MIRELT Tavrissel plus - project file", "Version=1.0", counter, ""};
    for (const TLines& table : tables) {
        lines.push_back("#TABLE_START");
        lines.insert(lines.end(), table.begin(), table.end());
        lines.insert(lines.end(), {"#TABLE_END", ""});
    }
    return lines;
}

// One block of every kind the catalogue knows, and a comment, in rows of one cell.
QByteArray EveryKindProject() {
    std::vector<TLines> blocks;
    int local = 1;
    for (const auto& type : BlockCatalogue().Types()) {
        const int x = ((local - 1) % 10) * 100 + 10, y = ((local - 1) / 10) * 60 + 10;
        blocks.push_back(fixture::GraphBlock({fixture::Id(1, local), type->ID, {}, {}, x, y}));
        ++local;
    }
    blocks.push_back(fixture::CommentBlock(fixture::Id(1, local), "Alle Arten", 10, 1000));
    TLines lines = ProjectWithTables("2", {{"Name=Tabelle 1", "0 0", "10 100"}});
    fixture::AppendCell(lines, fixture::Cell(1, "Alle", blocks));
    return fixture::Join(lines);
}

// Three tables and two small cells, so that damages often meet the lines around sections.
QByteArray SectionsProject() {
    TLines lines = ProjectWithTables("4", {{"Name=Tabelle 1", "0 0", "10 100"},
                                           {"Name=Kennlinie", "0 5", "50 60", "100 120"},
                                           {"Name=Tabelle 3", "1 2"}});
    using fixture::Id;
    int number = 1;
    for (const char* name : {"Takt", "Anzeige"}) {
        const int c = number++;
        fixture::AppendCell(
            lines, fixture::Cell(c, name,
                                 {fixture::GraphBlock({Id(c, 1), 700, {"1"}, {}, 20, 20}),
                                  fixture::GraphBlock({Id(c, 2), 101, {"1"}, {Id(c, 1)}, 140, 20}),
                                  fixture::CommentBlock(Id(c, 3), "Notiz", 20, 90)}));
    }
    return fixture::Join(lines);
}

// The project model with the text a save of it writes.
class Project : public TQuendalModel {
public:
    std::string Text() {
        std::string text;
        DoSave(QStringLiteral("text.mtp"), text);
        return text;
    }
};

// Written as a new file: a file truncated and written again is flushed on close.
void WriteNew(const QString& name, const std::string& text) {
    QFile::remove(name);
    fixture::WriteFile(name, QByteArray::fromStdString(text));
}

struct Outcome {
    std::set<std::string> faults;
    fuzz::Losses losses;
    int pastes = 0;
};

class Run {
public:
    explicit Run(const QString& folder) : folder_(folder) {}

    // The faults and losses of one damaged copy of a text.
    Outcome Check(const TLines& text, const fuzz::Layout& layout, const fuzz::Damage& damage) {
        outcome_ = {};
        const QString first = folder_ + "/eins.mtp", second = folder_ + "/zwei.mtp";
        WriteNew(first, JoinLines(damage.lines));
        std::string saved;
        QStringList told;
        {
            platform::DialogRecorder boxes;
            Project model;
            if (model.LoadFromFile(first)) {
                CheckCells(model, "open");
                saved = model.Text();
            }
            told = fixture::MessageBoxTexts(boxes);
        }
        outcome_.losses = fuzz::Compare(text, layout, damage, SplitLines(saved), told, first);
        if (!saved.empty()) {
            WriteNew(second, saved);
            platform::DialogRecorder boxes;
            Project model;
            if (!model.LoadFromFile(second))
                Fault("save does not open");
            for (const auto& box : boxes.Boxes()) {
                if (!box.text.contains(Lasting))
                    Fault("second open tells: " + Shape(box.text));
            }
            CheckCells(model, "reopen");
            if (model.Text() != saved)
                Fault("second save differs");
        }
        CheckPastes(damage.lines);
        return outcome_;
    }

private:
    void Fault(const std::string& key) { outcome_.faults.insert(key); }

    // A message with its numbers and quoted lines taken out, so that alike ones count as one.
    static std::string Shape(const QString& text) {
        static const QRegularExpression numbers(QStringLiteral("-?\\d+"));
        QString shape = text.left(70);
        shape.replace(numbers, QStringLiteral("N"));
        shape.replace(QLatin1Char('\r'), QLatin1Char('|'));
        return shape.toStdString();
    }

    void CheckCells(TQuendalModel& model, const std::string& when) {
        std::set<int> numbers;
        for (int c = 0; c < model.CellCount(); ++c) {
            const TBlockList& cell = *model.GetCell(c);
            if (!numbers.insert(cell.CellNumber).second)
                Fault(when + ": cell number twice");
            // The page exists: adding it again is refused.
            if (MoltraneAddPage(model.Engine, cell.CellNumber, 0) != 0)
                Fault(when + ": cell without page");
            std::set<int> locals;
            for (int b = 0; b < cell.Count(); ++b) {
                const TBlock* block = cell.Get(b);
                if ((uint32_t(block->ID) >> 16) != cell.CellNumber || block->LocalNumber() == 0 ||
                    block->LocalNumber() == 0xFFFF)
                    Fault(when + ": block number of another cell");
                if (!locals.insert(block->LocalNumber()).second)
                    Fault(when + ": block number twice");
            }
        }
    }

    // Pastes the text in the format and checks the paste's undo and redo; a paste that records
    // no undo leaves the project as it was.
    template <class Paste>
    void PasteAndUndo(Project& model, const char* format, const TLines& text, Paste paste) {
        CopyLinesToClipboard(format, text);
        model.ClearUndo();
        const std::string before = model.Text();
        paste();
        ++outcome_.pastes;
        const std::string after = model.Text();
        if (!model.CanUndo()) {
            if (after != before)
                Fault("paste without undo changes the project");
            return;
        }
        model.Undo();
        if (model.Text() != before)
            Fault("paste undo differs");
        model.Redo();
        if (model.Text() != after)
            Fault("paste redo differs");
    }

    // Every table of the text pasted, every cell pasted as a cell and its blocks pasted into it.
    void CheckPastes(const TLines& lines) {
        platform::DialogRecorder boxes;
        Project model;
        model.InitNew();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == "#TABLE_START") {
                TLines table;
                for (++i; i < lines.size() && lines[i] != "#TABLE_END"; ++i)
                    table.push_back(lines[i]);
                PasteAndUndo(model, TableClipboardFormat, table, [&] { model.PasteTable(); });
                continue;
            }
            if (lines[i] != "#CELL_START")
                continue;
            TLines cell;
            for (++i; i < lines.size() && lines[i] != "#CELL_END"; ++i)
                cell.push_back(lines[i]);
            PasteAndUndo(model, CellClipboardFormat, cell,
                         [&] { model.PasteCell(model.CellCount()); });
            if (model.CellCount() == 0)
                continue;
            const auto header = std::find(cell.begin(), cell.end(), "#BLOCK_START");
            PasteAndUndo(model, BlocksClipboardFormat, TLines(header, cell.end()), [&] {
                std::vector<TBlock*> selection;
                QPoint where;
                model.PasteBlocks(model.GetCell(model.CellCount() - 1), selection, where);
            });
        }
        CheckCells(model, "paste");
        const std::string saved = model.Text();
        const QString name = folder_ + "/paste.mtp";
        WriteNew(name, saved);
        Project again;
        if (!again.LoadFromFile(name))
            Fault("pasted project does not open");
        if (again.Text() != saved)
            Fault("pasted project: second save differs");
    }

    QString folder_;
    Outcome outcome_;
};

// The text as the program saves it; empty when it does not open or tells anything.
TLines Saved(const QString& name) {
    platform::DialogRecorder boxes;
    Project model;
    if (!model.LoadFromFile(name) || !boxes.Boxes().empty())
        return {};
    return SplitLines(model.Text());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const unsigned seed = argc > 1 ? unsigned(std::stoul(argv[1])) : 1;
    const int count = argc > 2 ? std::stoi(argv[2]) : 200;
    if (!LoadBlockCatalogue())
        return 1;
    QTemporaryDir folder;
    QStringList names;
    const QDir examples(QStringLiteral(TAVRISSEL_SOURCE_DIR "/examples/quendal"));
    for (const QString& name : examples.entryList({QStringLiteral("*.mtp")}))
        names << examples.filePath(name);
    for (const auto& [name, text] : {std::pair{"alle.mtp", EveryKindProject()},
                                     std::pair{"abschnitte.mtp", SectionsProject()}}) {
        names << folder.filePath(QLatin1String(name));
        fixture::WriteFile(names.back(), text);
    }
    std::vector<TLines> texts;
    std::vector<fuzz::Layout> layouts;
    for (const QString& name : names) {
        texts.push_back(Saved(name));
        if (texts.back().empty()) {
            std::printf("%s does not open without a message\n", qPrintable(name));
            return 1;
        }
        layouts.push_back(fuzz::ReadLayout(texts.back()));
    }

    Run run(folder.path());
    std::mt19937 random(seed);
    std::map<std::string, int> faults;
    std::map<std::string, fuzz::Damage> examples_of;
    fuzz::Losses losses;
    int pastes = 0;
    for (int i = 0; i < count; ++i) {
        const size_t base = random() % texts.size();
        const fuzz::Damage damage = fuzz::Damaged(texts[base], random);
        Outcome outcome = run.Check(texts[base], layouts[base], damage);
        for (const std::string& silent : outcome.losses.silent)
            outcome.faults.insert("silent: " + silent);
        for (const std::string& fault : outcome.faults) {
            if (++faults[fault] == 1)
                examples_of.emplace(fault, damage);
        }
        losses += outcome.losses;
        pastes += outcome.pastes;
    }
    std::printf("seed %u, %d damaged projects (%d not opened), %d pastes\n", seed, count,
                losses.refused, pastes);
    std::printf("intact: %d blocks, %d tables\n", losses.blocks, losses.tables);
    std::printf("lost or changed: %d blocks, %d tables (in projects not opened: %d blocks, "
                "%d tables)\n",
                losses.lostBlocks, losses.lostTables, losses.refusedBlocks, losses.refusedTables);
    std::printf("no message told: %d blocks, %d tables\n", losses.silentBlocks,
                losses.silentTables);
    std::printf("%zu kinds of fault\n", faults.size());
    for (const auto& [fault, times] : faults) {
        std::printf("%6d  %s\n", times, fault.c_str());
        // The first text that showed it, kept for a closer look.
        const fuzz::Damage& example = examples_of.at(fault);
        const QString kept = QDir::temp().filePath(
            QStringLiteral("project_fuzz_%1.mtp").arg(std::hash<std::string>()(fault)));
        fixture::WriteFile(kept, QByteArray::fromStdString(JoinLines(example.lines)));
        std::printf("        %s: %s\n", qPrintable(kept), example.what.c_str());
    }
    FreeBlockCatalogue();
    return faults.empty() ? 0 : 2;
}
