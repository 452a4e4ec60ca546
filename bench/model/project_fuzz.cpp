// Damages project files at random and checks how the program takes them.
//
//   project_fuzz [seed] [count] [-v]
//
// Each run takes one of the example projects, a project of one block of every kind or a small
// project of three tables and two cells, as the program saves them, and damages it one to three
// times, each kind as likely: a line deleted, doubled, swapped with the next, the file cut there,
// a number replaced, a marker line inserted, a CR LF that lost its LF, a whole table or cell
// copied into a cell, a table or between the sections, an empty line inserted, a "#TABLE_START"
// inserted into a cell. It opens the damaged file, saves it, opens the save and saves again.
//
// A file the open refuses must show one of the refusals (no project file, wrong version, wrong
// cell start, wrong cell ID) and stay on disk as it was; nothing of it is lost. A file whose only
// damage is lost LFs must open.
//
// In a file that opens, a section is intact when no damage deleted, swapped, cut off or changed
// one of its lines nor inserted a line between them; a doubled line or a lost LF takes nothing
// away. Every intact table, and every intact block of a cell whose start and number lines are
// intact and whose wires come from intact blocks, must be in the first save as it was or as the
// damaged text holds it (a block in the saved cell made of its cell, by its number there). A loss
// or change counts as told only when a message names the block's cell ("Zelle N") or the table,
// or a lost block by its number line ("ID=N": a block moved into another cell); a loss no
// message told is a fault, and so is a cell or table whose name or number the open changed with
// no message naming it, and a renumbered cell that keeps a name another cell has. Lost LFs,
// doubled lines and table starts in cells put nothing out of its place: where they are a file's
// only damages, any loss is a fault, told or not.
//
// The second save must equal the first, the second open must tell nothing but the faults that are
// told at every open, every cell must hold unique block numbers of its own and have its engine
// page. The tables and cells of the damaged text are also pasted, the cells as a cell and as
// blocks, and checked alike; the undo of each paste gives the project before it, the redo the
// project after it. The counts and the kinds of fault, each with the number of projects that
// showed it, go to the standard output, the first project that showed each kind kept as
// project_fuzz_<seed>_<project>.mtp in the temporary folder; the exit status is 2 when a fault
// was found. With -v each project that lost something or showed a fault is listed with its
// damages and messages.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "bench/model/project_sections.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/conversiontable.h"
#include "graphical/model/graphblock.h"
#include "graphical/model/projecttext.h"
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

// The text on the clipboard as it is, line ends and all.
void CopyTextToClipboard(const char* format, const std::string& text) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(format), QByteArray(text.data(), qsizetype(text.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

struct Outcome {
    std::set<std::string> faults;
    fuzz::Losses losses;
    fuzz::Refusal refusal = fuzz::Refusal::None;
    QStringList told;
    int pastes = 0;
};

class Run {
public:
    explicit Run(const QString& folder) : folder_(folder) {}

    // The faults and losses of one damaged copy of a text.
    Outcome Check(const TLines& text, const fuzz::Layout& layout, const fuzz::Damage& damage) {
        outcome_ = {};
        const QString first = folder_ + "/eins.mtp", second = folder_ + "/zwei.mtp";
        const std::string written = damage.Text();
        WriteNew(first, written);
        std::string saved;
        QStringList told;
        bool opened = false;
        {
            platform::DialogRecorder boxes;
            Project model;
            opened = model.LoadFromFile(first);
            if (opened) {
                CheckCells(model, "open");
                saved = model.Text();
            }
            told = fixture::MessageBoxTexts(boxes);
        }
        outcome_.told = told;
        if (fixture::ReadFile(first) != QByteArray::fromStdString(written))
            Fault("the open changed the file");
        CheckRefusal(opened, told, first, damage);
        outcome_.losses = fuzz::Compare(text, layout, damage, SplitLines(saved), told);
        // Such damages lose nothing: a loss is a fault, told or not.
        if (opened && damage.KeepsAll() &&
            outcome_.losses.lostBlocks + outcome_.losses.lostTables > 0)
            Fault("lost where nothing may be lost");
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
        CheckPastes(damage);
        return outcome_;
    }

private:
    void Fault(const std::string& key) { outcome_.faults.insert(key); }

    // A failed open shows one of the refusals; an open that goes on shows none.
    void CheckRefusal(bool opened, const QStringList& told, const QString& file,
                      const fuzz::Damage& damage) {
        fuzz::Refusal refusal = fuzz::Refusal::None;
        for (const QString& message : told) {
            if (refusal == fuzz::Refusal::None)
                refusal = fuzz::RefusalOf(message, file);
        }
        if (opened) {
            if (refusal != fuzz::Refusal::None)
                Fault(std::string("opens after the refusal: ") + fuzz::RefusalName(refusal));
            return;
        }
        outcome_.refusal = refusal;
        if (told.isEmpty())
            Fault("fails to open without a message");
        else if (refusal == fuzz::Refusal::None)
            Fault("fails to open without a refusal: " + Shape(told.front()));
        if (damage.OnlyLoneCr())
            Fault("refused for lost LFs");
    }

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
    void PasteAndUndo(Project& model, const char* format, const std::string& text, Paste paste) {
        CopyTextToClipboard(format, text);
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

    // Every table of the text pasted, every cell pasted as a cell and its blocks pasted into it,
    // each with the line ends the file has.
    void CheckPastes(const fuzz::Damage& damage) {
        const TLines& lines = damage.lines;
        platform::DialogRecorder boxes;
        Project model;
        model.InitNew();
        const auto section = [&](size_t& i, const char* end) {
            const size_t first = ++i;
            while (i < lines.size() && lines[i] != end)
                ++i;
            return first < i ? damage.Text(first, i - 1) : std::string();
        };
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == "#TABLE_START") {
                const std::string table = section(i, "#TABLE_END");
                PasteAndUndo(model, TableClipboardFormat, table, [&] { model.PasteTable(); });
                continue;
            }
            if (lines[i] != "#CELL_START")
                continue;
            const size_t first = i + 1;
            const std::string cell = section(i, "#CELL_END");
            PasteAndUndo(model, CellClipboardFormat, cell,
                         [&] { model.PasteCell(model.CellCount()); });
            if (model.CellCount() == 0)
                continue;
            const auto header = std::find(lines.begin() + std::ptrdiff_t(first),
                                          lines.begin() + std::ptrdiff_t(i), "#BLOCK_START");
            const std::string blocks = header < lines.begin() + std::ptrdiff_t(i)
                                           ? damage.Text(size_t(header - lines.begin()), i - 1)
                                           : std::string();
            PasteAndUndo(model, BlocksClipboardFormat, blocks, [&] {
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

struct Options {
    unsigned seed = 1;
    int count = 200;
    bool verbose = false;
};

const char* const Usage = "usage: project_fuzz [seed] [count] [-v]\n";

// The seed and count, numbers in that order, and -v anywhere; none when they do not read.
std::optional<Options> ReadOptions(const QStringList& arguments) {
    Options options;
    int numbers = 0;
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("-v")) {
            options.verbose = true;
            continue;
        }
        bool ok = false;
        if (numbers == 0) {
            options.seed = argument.toUInt(&ok);
        } else if (numbers == 1) {
            options.count = argument.toInt(&ok);
            ok = ok && options.count >= 0;
        }
        if (!ok)
            return std::nullopt;
        ++numbers;
    }
    return options;
}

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
    const QStringList arguments = QCoreApplication::arguments();
    const std::optional<Options> options = ReadOptions(arguments);
    if (!options) {
        const bool asked = arguments.contains(QStringLiteral("-h")) ||
                           arguments.contains(QStringLiteral("--help"));
        std::fputs(Usage, asked ? stdout : stderr);
        return asked ? 0 : 1;
    }
    const auto [seed, count, verbose] = *options;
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
    // The first project that showed each fault, by its number, and its text.
    std::map<std::string, std::pair<int, fuzz::Damage>> examples_of;
    std::map<fuzz::Kind, int> kinds;
    std::map<fuzz::Refusal, int> refusals;
    fuzz::Losses losses;
    int pastes = 0;
    for (int i = 0; i < count; ++i) {
        const size_t base = random() % texts.size();
        const fuzz::Damage damage = fuzz::Damaged(texts[base], layouts[base], random);
        for (const fuzz::Kind kind : damage.kinds)
            ++kinds[kind];
        Outcome outcome = run.Check(texts[base], layouts[base], damage);
        if (outcome.losses.refused)
            ++refusals[outcome.refusal];
        for (const std::string& silent : outcome.losses.silent)
            outcome.faults.insert("silent: " + silent);
        outcome.faults.insert(outcome.losses.faults.begin(), outcome.losses.faults.end());
        const fuzz::Losses& lost = outcome.losses;
        if (verbose && (!outcome.faults.empty() || lost.lostBlocks || lost.lostTables)) {
            std::printf("project %d: %s\n  lost %d blocks (%d silent), %d tables (%d silent)\n", i,
                        damage.what.c_str(), lost.lostBlocks, lost.silentBlocks, lost.lostTables,
                        lost.silentTables);
            for (const std::string& fault : outcome.faults)
                std::printf("  fault: %s\n", fault.c_str());
            for (const QString& message : outcome.told)
                std::printf("  told: %s\n", qPrintable(QString(message).replace('\r', '|')));
        }
        for (const std::string& fault : outcome.faults) {
            if (++faults[fault] == 1)
                examples_of.emplace(fault, std::pair(i, damage));
        }
        losses += outcome.losses;
        pastes += outcome.pastes;
    }
    std::printf("seed %u, %d damaged projects, %d pastes\n", seed, count, pastes);
    std::printf("damages:");
    for (const auto& [kind, times] : kinds)
        std::printf("%s %d %s", kind == kinds.begin()->first ? "" : ",", times,
                    fuzz::KindName(kind));
    std::printf("\nrefused: %d projects", losses.refused);
    for (const auto& [refusal, times] : refusals)
        std::printf("%s%d %s", refusal == refusals.begin()->first ? " (" : ", ", times,
                    fuzz::RefusalName(refusal));
    std::printf("%s holding %d intact blocks, %d intact tables\n", refusals.empty() ? "" : ")",
                losses.refusedBlocks, losses.refusedTables);
    std::printf("opened: %d projects holding %d intact blocks, %d intact tables\n",
                count - losses.refused, losses.blocks, losses.tables);
    std::printf("lost or changed, told: %d blocks, %d tables\n",
                losses.lostBlocks - losses.silentBlocks, losses.lostTables - losses.silentTables);
    std::printf("lost or changed, silent: %d blocks, %d tables\n", losses.silentBlocks,
                losses.silentTables);
    std::printf("cells and tables renamed or renumbered: %d told, %d silent\n",
                losses.renamed - losses.silentRenamed, losses.silentRenamed);
    std::printf("%zu kinds of fault\n", faults.size());
    for (const auto& [fault, times] : faults) {
        std::printf("%6d  %s\n", times, fault.c_str());
        // The first text that showed it, kept for a closer look.
        const auto& [project, example] = examples_of.at(fault);
        const QString kept =
            QDir::temp().filePath(QStringLiteral("project_fuzz_%1_%2.mtp").arg(seed).arg(project));
        fixture::WriteFile(kept, QByteArray::fromStdString(example.Text()));
        std::printf("        %s: %s\n", qPrintable(kept), example.what.c_str());
    }
    FreeBlockCatalogue();
    return faults.empty() ? 0 : 2;
}
