// The project file read and written by the model: byte-identical round trips, the engine pages
// built in step with the cells, every load error with its message, the desktop part, and
// printing of cell pictures.
#include <QtTest>

#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>

#include "framework/desktop.h"
#include "framework/utils.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/graphblock.h"
#include "graphical/model/quendalmodel.h"
#include "graphical/model/simulatoriostate.h"
#include "graphical/tests/projectfixture.h"
#include "platform/qt/ansi.h"
#include "platform/qt/dialogs.h"

using namespace fixture;

namespace {

// The signature line every project text here starts with. In loadErrors a first line that differs
// only in letter case, or has one trailing blank, is refused as no project file at all, so the
// reader compares this line byte for byte.
const std::string Header = "MIRELT Tavrissel plus - project file";

// Builds cell 5 with two graph blocks, the second wired from the first, and a comment block. The
// comment block's rectangle placeholder "10,100,66,113" is replaced by the rectangle the program
// itself measures. This lets byte comparisons of saved files hold whatever font is installed.
TLines FirstCell() {
    TLines cell = Cell(5,
                       "Anfang Gr\xF6\xDF"
                       "e",
                       {GraphBlock({Id(5, 1), 700, {"42"}, {}, 10, 10}),
                        GraphBlock({Id(5, 2), 104, {"1"}, {Id(5, 1)}, 110, 10}),
                        CommentBlock(Id(5, 3), "Ausgabe auf D/A", 10, 100)});
    // A comment block's width follows its text in the font at hand: take the program's own.
    EngineHandle engine = MoltraneCreate();
    // A TBlockList is built against an engine and a page number, so measuring needs a page 5 of
    // its own. The 0 puts it first, as ReferenceEngine does for its first cell.
    MoltraneAddPage(engine, 5, 0);
    {
        // The inner scope ends the list's life before MoltraneDestroy runs, which is the same
        // order ReferenceEngine's destructor keeps.
        TBlockList measured(5, engine);
        // Index 2 is the comment block, the third block given to Cell. If the text does not load
        // as three blocks, the placeholder is left as written.
        if (measured.LoadFromLines(true, cell, 0) && measured.Count() == 3) {
            const TRect& r = measured.Get(2)->Rect;
            *std::find(cell.begin(), cell.end(), "10,100,66,113") =
                std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
                std::to_string(r.Right) + "," + std::to_string(r.Bottom);
        }
    }
    MoltraneDestroy(engine);
    return cell;
}

// Cell `number`, defaulting to 2, with blocks numbered 1, 2 and 4. The missing local number 3
// shows that gaps survive a round trip (FindBlock(Id(2, 3)) stays null). The third block's
// parameter is the first cell's name.
TLines SecondCell(int number = 2) {
    return Cell(number, "Ende",
                {GraphBlock({Id(number, 1), 602, {"3"}, {}, 10, 10}),
                 GraphBlock({Id(number, 2), 104, {"2"}, {Id(number, 1)}, 110, 10}),
                 GraphBlock({Id(number, 4),
                             1000,
                             {"Anfang Gr\xF6\xDF"
                              "e"},
                             {},
                             210,
                             10})});
}

// A project with a comment, an internal and an external table and two cells out of number
// order, in the program's own form.
TLines SampleProject() {
    // The counter line "3" is read back as TableNameCounter. The comment's escaped "#COMMENT_END"
    // line and its unescaped "#COMMENT_START" line both come back as plain comment text, as
    // loadAndSaveBackByteIdentical shows. The table's escaped "#TABLE_END" line likewise becomes a
    // data line.
    TLines lines = {Header,
                    "Version=1.0",
                    "3",
                    "",
                    "#COMMENT_START",
                    "Z\xE4hler f\xFCr die T\xFCr",
                    "\x1B#COMMENT_END steht hier im Text",
                    "#COMMENT_START im Text",
                    "#COMMENT_END",
                    "",
                    "#TABLE_START",
                    "Name=Kennlinie \xC4",
                    "0;0",
                    "\x1B#TABLE_END",
                    "#TABLE_END",
                    "",
                    "#TABLE_START",
                    "Name=Extern",
                    "Extern=ext.tab",
                    "#TABLE_END",
                    ""};
    // Cell 5 is appended before cell 2, so the model must keep file order rather than sort by
    // number.
    for (const TLines& cell : {FirstCell(), SecondCell()})
        AppendCell(lines, cell);
    return lines;
}

// An edit that undoes itself without a trace.
class DoneAction : public TUndoAction {
public:
    // Returning true with nothing changed lets a test put one entry on the undo stack without
    // touching the model.
    bool UndoAction(TModel*, bool) override { return true; }
};

// The three compiler steps must return 1, 0 and 1 in turn. Any other result yields "failed: " plus
// the engine's message, which callers test with startsWith("failed"). On success it returns the
// bytes of CODE.TXT, read relative to the current directory that initTestCase sets to the
// temporary folder.
QByteArray Compile(EngineHandle engine) {
    if (MoltraneCompilerInit(engine) != 1 || MoltraneCompile(engine) != 0 ||
        MoltraneCompilerDone(engine) != 1)
        return QByteArray("failed: ") + MoltraneGetErrorMessage(engine);
    return ReadFile("CODE.TXT");
}

// The cells pushed by hand into an engine of their own, their pages in the given order.
struct ReferenceEngine {
    // Each instance owns a fresh engine, destroyed in the destructor.
    EngineHandle engine = MoltraneCreate();
    // Held through unique_ptr so each list keeps its address while the vector grows.
    std::vector<std::unique_ptr<TBlockList>> cells;
    // Stays true only while every page add, every load and every push succeeds. The &&
    // short-circuits, so after the first failure the later cells are created but neither loaded
    // nor pushed.
    bool pushed = true;

    // Each page is added behind the previous cell's page, so the engine's page order is the order
    // of `texts`.
    explicit ReferenceEngine(const std::vector<TLines>& texts) {
        int previous = 0;
        for (const TLines& lines : texts) {
            // The first line of each cell text carries the number behind a three-character key
            // such as "ID="; std::stoi throws if no number follows.
            const int number = std::stoi(lines[0].substr(3));
            cells.push_back(std::make_unique<TBlockList>(uint16_t(number), engine));
            pushed = pushed && MoltraneAddPage(engine, number, previous) == 1 &&
                     cells.back()->LoadFromLines(true, lines, 0) && cells.back()->PushToEngine();
            previous = number;
        }
    }
    // The lists are cleared before MoltraneDestroy so none outlives the engine it was built on.
    ~ReferenceEngine() {
        cells.clear();
        MoltraneDestroy(engine);
    }
    // Copying would leave two objects destroying one engine handle.
    ReferenceEngine(const ReferenceEngine&) = delete;
    ReferenceEngine& operator=(const ReferenceEngine&) = delete;
};

// A project of these cells, with no comment and no table.
TLines ProjectOf(const std::vector<TLines>& cells) {
    // The counter line "1" matches a project that holds no table.
    TLines project = {Header, "Version=1.0", "1", ""};
    for (const TLines& cell : cells)
        AppendCell(project, cell);
    return project;
}

// Two tables and two cells in the program's own form.
TLines TablesAndCells() {
    TLines project = ProjectOf({FirstCell(), SecondCell()});
    // begin() + 4 is just behind the signature, version, counter and blank line, so both tables
    // stand before the first cell, as in SampleProject.
    project.insert(project.begin() + 4,
                   {"#TABLE_START", "Name=Kennlinie", "0 0", "10 100", "#TABLE_END", "",
                    "#TABLE_START", "Name=Extern", "Extern=ext.tab", "#TABLE_END", ""});
    return project;
}

// The project of tables and cells with a damage done to its lines.
template <class Damage> QByteArray Damaged(Damage&& damage) {
    // Starts from the intact tables-and-cells project each time, so every row of test data carries
    // one damage only.
    TLines lines = TablesAndCells();
    damage(lines);
    return Join(lines);
}

// The line of the text, or the one that many copies of it further on.
TLines::iterator Find(TLines& lines, const std::string& line, int skip = 0) {
    // With skip = 1 the second match is returned. For example, Find(lines, "#CELL_START", 1) is
    // the start of the second cell.
    auto at = std::find(lines.begin(), lines.end(), line);
    for (; skip > 0; --skip)
        at = std::find(at + 1, lines.end(), line);
    return at;
}

// The sample project "Addierer" as bytes, for damaging.
QByteArray Addierer() {
    // Read from the source tree, not the temporary folder. Tests check that each text they replace
    // occurs as expected before damaging it.
    return ReadFile(QStringLiteral(TAVRISSEL_SOURCE_DIR "/examples/quendal/Addierer.mtp"));
}

// True when every wire of the project comes from a block of its cell.
bool EveryWireHasItsSource(const TQuendalModel& model) {
    // A null input means an unconnected input and passes. FindBlock looks only inside the same
    // cell, so a wire whose source block was dropped, or lies in another cell, makes this false.
    for (const auto& cell : model.Cells) {
        for (int b = 0; b < cell->Count(); ++b) {
            for (int i = 0; i < MaxInputs; ++i) {
                const TInputLine* wire = cell->Get(b)->GetInput(i);
                if (wire && !cell->FindBlock(wire->SourceId))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

// Every test works in one temporary folder, which initTestCase makes the current directory. Files
// are written there, loaded through the model, and saved back for byte comparison.
class TestProjectFile : public QObject {
    Q_OBJECT

    QTemporaryDir workDir_;

    QString Path(const QString& name) const { return workDir_.filePath(name); }

    // Loads a project text; the boxes shown go to the recorder.
    bool Load(TQuendalModel& model, const TLines& lines, const QString& name = "p.mtp") {
        // Joins the lines into the file's bytes first; the default name "p.mtp" is the file most
        // tests compare after Save.
        return Load(model, Join(lines), name);
    }
    bool Load(TQuendalModel& model, const QByteArray& text, const QString& name) {
        // The && skips loading when the file could not be written, so a write failure shows as a
        // failed load.
        return WriteFile(Path(name), text) && model.LoadFromFile(Path(name));
    }

    // The saved project opens without a word and saves the same again.
    void SavedReopensQuietly(const TQuendalModel& saved) {
        // Copies the saved bytes to a second file and opens that. A save that still needed mending
        // would show a box here or save different bytes, so passing proves the saved form is a
        // fixpoint.
        const QByteArray text = ReadFile(saved.FileName());
        platform::DialogRecorder recorder;
        TQuendalModel again;
        QVERIFY(Load(again, text, "wieder.mtp"));
        QCOMPARE(MessageBoxTexts(recorder), QStringList());
        QVERIFY(again.Save());
        // again.Save() writes back to wieder.mtp, the file it was loaded from, so this compares
        // the second save with the first.
        QCOMPARE(ReadFile(Path("wieder.mtp")), text);
    }

private slots:
    void initTestCase() {
        // The catalogue is loaded before any project, since block types in the texts are looked up
        // in it.
        QVERIFY(LoadBlockCatalogue());
        // Relative names such as ext.tab, CODE.TXT and bild.bmp then resolve inside the temporary
        // folder.
        QVERIFY(QDir::setCurrent(workDir_.path()));
        // The file the "Extern" tables name with Extern=ext.tab, present for the whole run.
        QVERIFY(WriteFile("ext.tab", "0;1\r\n"));
    }
    void cleanupTestCase() { FreeBlockCatalogue(); }

    // A fresh model already has an engine, starts in ssChanged and counts table names from 1.
    // InitNew gives it the two-line default comment and no cells, so nothing can compile.
    void newModelIsEmptyAndUnchanged() {
        TQuendalModel model;
        QVERIFY(model.Engine != nullptr);
        QCOMPARE(model.SimState, ssChanged);
        QCOMPARE(model.TableNameCounter, uint16_t(1));
        QVERIFY(model.InitNew());
        QCOMPARE(model.Comment, (TLines{"Beschreiben Sie hier den Zweck",
                                        "und die Besonderheiten Ihres Programms..."}));
        QCOMPARE(model.GetDisplayName(), QStringLiteral("Unbenannte Programmdatei"));
        QVERIFY(!model.CanCompile());
        // Cell and table indexes out of range, including -1, give null rather than failing. An
        // unknown terminal line gives an empty string.
        QVERIFY(model.GetCell(0) == nullptr && model.GetTable(-1) == nullptr);
        QCOMPARE(model.GetTerminalLine(3), std::string());
    }

    // One file with comment, both table kinds and two cells out of order opens without a box and
    // saves to the very same bytes.
    void loadAndSaveBackByteIdentical() {
        platform::DialogRecorder recorder;
        const TLines project = SampleProject();
        TQuendalModel model;
        QVERIFY(Load(model, project));
        QCOMPARE(MessageBoxTexts(recorder), QStringList());

        // What was read.
        QCOMPARE(model.TableNameCounter, uint16_t(3));
        QCOMPARE(model.Comment,
                 (TLines{"Z\xE4hler f\xFCr die T\xFCr", "#COMMENT_END steht hier im Text",
                         "#COMMENT_START im Text"}));
        QCOMPARE(model.TableCount(), 2);
        // The escape in front of "#TABLE_END" is dropped on reading, so the table's data keeps
        // that marker text as its second line.
        QCOMPARE(model.FindTable(1)->Name, std::string("Kennlinie \xC4"));
        QCOMPARE(*model.FindTable(1)->Lines, (TLines{"0;0", "#TABLE_END"}));
        // The table written with Extern= is not internal, and numbering by file order gives it
        // number 2.
        QVERIFY(!model.FindTable(2)->IsInternal);
        QCOMPARE(model.FindTable(2)->Number, uint16_t(2));
        // Tables are numbered from 1, so neither number 3 nor number 0 is found.
        QVERIFY(model.FindTable(3) == nullptr && model.IndexOfTable(0) == -1);
        QCOMPARE(model.CellCount(), 2);
        QCOMPARE(model.GetCell(0)->CellNumber, uint16_t(5));
        QCOMPARE(model.GetCell(1)->CellNumber, uint16_t(2));
        QCOMPARE(model.FindCell(5)->Name, std::string("Anfang Gr\xF6\xDF"
                                                      "e"));
        QCOMPARE(model.IndexOfCell(2), 1);
        // Lookup by block ID finds the third block of the second cell, even though its local
        // number is 4.
        QCOMPARE(model.FindBlock(Id(2, 4)), model.GetCell(1)->Get(2));
        QVERIFY(model.FindBlock(Id(3, 1)) == nullptr && model.FindBlock(Id(2, 3)) == nullptr);
        QVERIFY(model.CanCompile());

        // Saved through the base (temporary file, then rename): the same bytes.
        QVERIFY(model.Save());
        // Modified is cleared by a successful save.
        QVERIFY(!model.Modified());
        QCOMPARE(ReadFile(Path("p.mtp")), Join(project));
        // No hidden ".p.mtp*" file is left in the folder, so the temporary file was renamed and
        // not left behind.
        QCOMPARE(
            QDir(workDir_.path()).entryList(QStringList{".p.mtp*"}, QDir::Hidden | QDir::Files),
            QStringList());
    }

    // Removing six lines from index 4 takes out the whole comment section and its blank line. An
    // empty comment is then saved with no section at all, so the bytes match.
    void emptyCommentWritesNoSection() {
        platform::DialogRecorder recorder;
        TLines project = SampleProject();
        project.erase(project.begin() + 4, project.begin() + 10);
        TQuendalModel model;
        QVERIFY(Load(model, project));
        QVERIFY(model.Comment.empty());
        QCOMPARE(model.TableCount(), 2);
        QCOMPARE(model.CellCount(), 2);
        QVERIFY(model.Save());
        QCOMPARE(ReadFile(Path("p.mtp")), Join(project));
    }

    // The model's engine must hold the pages in the file's order. This is checked by compiling it
    // against a reference engine filled by hand.
    void engineHoldsTheFilesPagesInOrder() {
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, SampleProject()));
        const QByteArray loaded = Compile(model.Engine);
        QVERIFY2(!loaded.startsWith("failed"), loaded.constData());

        // The same cells pushed by hand, in file order, give the same code.
        ReferenceEngine reference({FirstCell(), SecondCell()});
        QVERIFY(reference.pushed);
        QCOMPARE(Compile(reference.engine), loaded);

        // Pages in the other order give other code, so the comparison means something.
        MoltraneMovePage(reference.engine, 5, 2);
        QVERIFY(Compile(reference.engine) != loaded);
        QCOMPARE(MessageBoxTexts(recorder), QStringList());
    }

    // An empty `message` means no box and no beep. `clearsName` says whether the model forgets the
    // file name after the failed open, and `opens` is LoadFromFile's expected result.
    void loadErrors_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("clearsName");
        QTest::addColumn<bool>("opens");

        // A valid signature, version and counter (1), ready for a damaged section to be appended.
        const QByteArray version =
            "MIRELT Tavrissel plus - project file\r\nVersion=1.0\r\n1\r\n\r\n";
        const QString file = Path("Pr\u00FCfung.mtp");
        // Signature failures clear the file name. Version and section failures below keep it.
        QTest::newRow("signature case")
            << QByteArray("MIRELT TAVRISSEL plus - project file\r\n")
            << QString("%1 ist keine g\u00FCltige Projektdatei!").arg(file) << true << false;
        QTest::newRow("signature trailing blank")
            << QByteArray("MIRELT Tavrissel plus - project file \r\nVersion=1.0\r\n")
            << QString("%1 ist keine g\u00FCltige Projektdatei!").arg(file) << true << false;
        QTest::newRow("empty file")
            << QByteArray() << QString("%1 ist keine g\u00FCltige Projektdatei!").arg(file) << true
            << false;
        // Each of these texts as the second line is a wrong version, including an empty line and
        // "Version=1". A bare "1.0" is accepted, as lenientForms shows.
        for (const char* bad : {"Version=1.1", "Version=2.0", "Version=1", "", "Version=1.x"}) {
            QTest::newRow(bad) << QByteArray("MIRELT Tavrissel plus - project file\r\n") + bad +
                                      "\r\n1\r\n"
                               << QString("%1 hat eine falsche Versionsnummer!").arg(file) << false
                               << false;
        }
        // The signature alone, without a line end, still passes the signature check and then lacks
        // a version line.
        QTest::newRow("no version line")
            << QByteArray("MIRELT Tavrissel plus - project file")
            << QString("%1 hat eine falsche Versionsnummer!").arg(file) << false << false;
        // A line between sections that starts none refuses the file: nothing behind it is lost
        // to a save.
        const QString section = QStringLiteral("Falscher Zellenbeginn in %1:\r%2");
        // A blank behind the marker makes it no section start. The message quotes the line as it
        // stands.
        QTest::newRow("unknown section") << version + "#CELL_START \r\nID=1\r\n#CELL_END\r\n\r\n"
                                         << section.arg(file, "#CELL_START ") << false << false;
        QTest::newRow("letter behind the head")
            << version + "Liebe Anna,\r\n\r\nwie geht es dir?\r\nDein Tom\r\n"
            << section.arg(file, "Liebe Anna,") << false << false;
        QTest::newRow("misspelt cell start")
            << Damaged([&](TLines& lines) { *Find(lines, "#CELL_START", 1) = "#CELL_BEGIN"; })
            << section.arg(file, "#CELL_BEGIN") << false << false;
        // With the second cell's start gone, the first line found between sections is its "ID=2",
        // and the message quotes that line.
        QTest::newRow("lost cell start")
            << Damaged([&](TLines& lines) { lines.erase(Find(lines, "#CELL_START", 1)); })
            << section.arg(file, "ID=2") << false << false;
        // Likewise the external table's name line, once its start is gone.
        QTest::newRow("lost table start")
            << Damaged([&](TLines& lines) { lines.erase(Find(lines, "#TABLE_START", 1)); })
            << section.arg(file, "Name=Extern") << false << false;
        QTest::newRow("block lines between sections") << Damaged([&](TLines& lines) {
            lines.insert(Find(lines, "#CELL_START"), {"GraphBlock", "TYPE=5", "#BLOCK_END"});
        }) << section.arg(file, "GraphBlock") << false << false;
        // Each row below fails to read the cell's number and gives this message.
        const QString noId = QStringLiteral("Falsche Zellen-ID in %1!").arg(file);
        QTest::newRow("no ID line") << version + "#CELL_START\r\nNAME=x\r\n#CELL_END\r\n"
                                    << noId << false << false;
        QTest::newRow("ID not a number")
            << version + "#CELL_START\r\nID=zwei\r\nNAME=x\r\n#CELL_END\r\n"
            << noId << false << false;
        QTest::newRow("ID out of range")
            << version + "#CELL_START\r\nID=65535\r\nNAME=x\r\n#CELL_END\r\n"
            << noId << false << false;
        QTest::newRow("ID lower case") << version + "#CELL_START\r\nid=2\r\nNAME=x\r\n#CELL_END\r\n"
                                       << noId << false << false;
        // The file's last line is not read, so the cell started at the end has no ID line at all.
        QTest::newRow("number line cut off")
            << Damaged([](TLines&) {}) + "#CELL_START\r\nI" << noId << false << false;
        // Erasing two lines from "ID=2" takes the number and the name line of the second cell.
        QTest::newRow("cell without its header") << Damaged([&](TLines& lines) {
            const auto at = Find(lines, "ID=2");
            lines.erase(at, at + 2);
        }) << noId << false << false;
        // The file's last line is not read, whatever it holds.
        for (const char* last : {"Ende", "#CELL_START", "#TABLE_START", "TYPE=5"})
            QTest::newRow(qPrintable(QString("last line %1").arg(last)))
                << Damaged([](TLines&) {}) + last << QString() << false << true;
    }

    void loadErrors() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QFETCH(bool, clearsName);
        QFETCH(bool, opens);
        platform::DialogRecorder recorder;
        const QString path = Path("Pr\u00FCfung.mtp");
        // The same umlaut file name is used in every row, so messages are compared with the path
        // as it stands.
        QVERIFY(WriteFile(path, text));
        TQuendalModel model;
        QCOMPARE(model.LoadFromFile(path), opens);
        QCOMPARE(MessageBoxTexts(recorder),
                 message.isEmpty() ? QStringList() : QStringList{message});
        // Each reported error beeps exactly once; silent rows beep not at all.
        QCOMPARE(recorder.Beeps().size(), size_t(message.isEmpty() ? 0 : 1));
        QCOMPARE(model.FileName().isEmpty(), clearsName);
        // Loading never rewrites the file, even when it fails.
        QCOMPARE(ReadFile(path), text);
        if (opens) {
            QCOMPARE(model.TableCount(), 2);
            QCOMPARE(model.CellCount(), 2);
        }
    }

    void missingFileIsReported() {
        platform::DialogRecorder recorder;
        TQuendalModel model;
        const QString path = Path("fehlt.mtp");
        // A missing file is reported once with its path, and the failed open does not create it.
        QVERIFY(!model.LoadFromFile(path));
        QCOMPARE(MessageBoxTexts(recorder),
                 QStringList{QString("Datei %1 nicht gefunden").arg(path)});
        QVERIFY(!QFile::exists(path));
    }

    // Forms the reader accepts without a word. `counter` is the table name counter read, and
    // `cells` and `tables` are the counts.
    void lenientForms_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("tables");
        const QByteArray head = "MIRELT Tavrissel plus - project file\r\n";
        QTest::newRow("ends after counter") << head + "Version=1.0\r\n7\r\n" << 7 << 0 << 0;
        // A blank line where the counter belongs leaves the counter at its default of 1, and the
        // cell behind is still read.
        QTest::newRow("no counter line")
            << head + "Version=1.0\r\n\r\n#CELL_START\r\nID=3\r\nNAME=a"
                      "\r\n#CELL_END\r\n"
            << 1 << 1 << 0;
        QTest::newRow("version without key") << head + "1.0\r\n2\r\n" << 2 << 0 << 0;
        // Bare LF line ends are read like CR LF.
        QTest::newRow("LF line ends") << head + "Version=1.0\n4\n\n#TABLE_START\nName=T\n1;2\n"
                                                "#TABLE_END\n"
                                      << 4 << 0 << 1;
        // A table with neither name nor lines, and a cell with only its ID, add nothing. A named
        // table with no lines is still one table.
        QTest::newRow("empty sections create nothing")
            << head + "Version=1.0\r\n1\r\n#TABLE_START\r\n#TABLE_END\r\n#CELL_START\r\nID=4\r\n"
                      "#CELL_END\r\n#TABLE_START\r\nName=T\r\n#TABLE_END\r\n"
            << 1 << 0 << 1;
        // A lone end-of-file mark behind the last line is not taken as a line or a section.
        QTest::newRow("trailing end-of-file mark")
            << head + "Version=1.0\r\n1\r\n#TABLE_START\r\nName=T\r\n#TABLE_END\r\n\x1A" << 1 << 0
            << 1;
    }

    void lenientForms() {
        QFETCH(QByteArray, text);
        QFETCH(int, counter);
        QFETCH(int, cells);
        QFETCH(int, tables);
        platform::DialogRecorder recorder;
        QVERIFY(WriteFile(Path("l.mtp"), text));
        TQuendalModel model;
        QVERIFY(model.LoadFromFile(Path("l.mtp")));
        QCOMPARE(MessageBoxTexts(recorder), QStringList());
        QCOMPARE(int(model.TableNameCounter), counter);
        QCOMPARE(model.CellCount(), cells);
        QCOMPARE(model.TableCount(), tables);
        // Tables get numbers 1, 2 and so on in file order, whatever the counter says.
        for (int i = 0; i < tables; ++i)
            QCOMPARE(int(model.GetTable(i)->Number), i + 1);
    }

    // A cell whose block fails to read is reported in one cell box and stays in the list at its
    // place. The cell behind it loads all three of its blocks.
    void failingCellIsReportedAndListed() {
        platform::DialogRecorder recorder;
        TLines project = {Header, "Version=1.0", "1", ""};
        // A block of an unknown type, then a cell that loads.
        AppendCell(project, Cell(7, "Kaputt", {GraphBlock({Id(7, 1), 4242, {}, {}, 10, 10})}));
        AppendCell(project, SecondCell());
        TQuendalModel model;
        QVERIFY(Load(model, project));
        QCOMPARE(
            MessageBoxTexts(recorder),
            QStringList{CellBox(7, {QStringLiteral("Unbekannter Blocktyp 4242!"),
                                    QStringLiteral("Fehler beim Lesen der Programmzelle 7!")})});
        QCOMPARE(model.CellCount(), 2);
        QCOMPARE(model.GetCell(0)->CellNumber, uint16_t(7));
        QCOMPARE(model.GetCell(1)->Count(), 3);
    }

    void parameterTheEngineRefusesOpensWithTheCellsMessage() {
        // Byte port 6 of two: the block keeps its text and the file is saved as read.
        platform::DialogRecorder recorder;
        // Parameter "6" is refused by the engine. The cell's message is shown, but the block and
        // its text are kept, and the single "\r\n6\r\n" in the save shows the parameter written
        // once, unchanged.
        const TLines project =
            ProjectOf({Cell(1, "Port", {GraphBlock({Id(1, 1), 101, {"6"}, {}, 10, 10})})});
        TQuendalModel model;
        QVERIFY(Load(model, project));
        QCOMPARE(MessageBoxTexts(recorder),
                 QStringList{QStringLiteral("Fehler beim Lesen der Programmzelle 1!")});
        QCOMPARE(model.GetCell(0)->Count(), 1);
        QVERIFY(model.Save());
        QCOMPARE(ReadFile(Path("p.mtp")).count("\r\n6\r\n"), 1);
    }

    void damagedCellKeepsWhatItHolds() {
        const QByteArray sample = Addierer();
        const QByteArray sumType = "TYPE=200\r\n";
        // The damage below replaces every match, so the sample must hold exactly one such type
        // line.
        QVERIFY(sample.count(sumType) == 1);

        // A type the catalogue lacks: the block stays, out of the engine, and is saved back.
        {
            platform::DialogRecorder recorder;
            QByteArray damaged = sample;
            // With its type unknown, the block stays in the cell (six blocks counted) but is not
            // pushed to the engine. EveryWireHasItsSource then checks that wires from it are still
            // attached.
            damaged.replace(sumType, "TYPE=9999\r\n");
            TQuendalModel model;
            QVERIFY(Load(model, damaged, "typ.mtp"));
            QCOMPARE(MessageBoxTexts(recorder),
                     QStringList{
                         CellBox(1, {QStringLiteral("Unbekannter Blocktyp 9999!"),
                                     QStringLiteral("Fehler beim Lesen der Programmzelle 1!")})});
            QCOMPARE(model.GetCell(0)->Count(), 6);
            QVERIFY(EveryWireHasItsSource(model));
            // The failed cell reached the engine with its name: the compile names the real
            // fault, not the jump to "Addieren".
            const QByteArray compiled = Compile(model.Engine);
            QVERIFY2(!compiled.contains("nicht definiert"), compiled.constData());
            QVERIFY(model.Save());
            // The block and the wires from it as they were read.
            const qsizetype at = damaged.indexOf("ID=65539");
            const QByteArray block = damaged.mid(at, damaged.indexOf("#BLOCK_END", at) - at);
            const QByteArray saved = ReadFile(Path("typ.mtp"));
            QVERIFY(saved.contains(block));
            // Both wires that start at the failed block are written back.
            QCOMPARE(saved.count("IN00=65539,1:"), 2);
            // Undoing the cell's delete brings the block back without telling of it again.
            model.DeleteCellWithUndo(1);
            model.Undo();
            QCOMPARE(model.GetCell(0)->Count(), 6);
            QCOMPARE(MessageBoxTexts(recorder).size(), 1);
        }

        // A wire of 30 points is cut to 21; the block keeps its type.
        {
            platform::DialogRecorder recorder;
            QByteArray damaged = sample;
            // The original first point (80, 40) is kept, and 28 points with x from 90 to 117, all
            // at y 40, are added behind it.
            QByteArray points = "IN00=65537,1:80,40,";
            for (int i = 0; i < 28; ++i)
                points += QByteArray::number(90 + i) + ",40,";
            damaged.replace("IN00=65537,1:80,40,", points);
            TQuendalModel model;
            QVERIFY(Load(model, damaged, "draht.mtp"));
            QCOMPARE(MessageBoxTexts(recorder),
                     QStringList{QString::fromUtf8("Block 3 in Zelle 1: Verbindung an Eingang 00 "
                                                   "auf 21 Punkte gekürzt!")});
            const auto* sum = static_cast<const TGraphBlock*>(model.FindBlock(Id(1, 3)));
            QVERIFY(sum != nullptr);
            QCOMPARE(sum->TypeId, 200);
            QCOMPARE(sum->GetInput(0)->PointCount, 21);
            // Every added point lies at y 40, so the point expected at index 20, (140, 70), is not
            // one of them. The cut keeps the wire's end.
            QCOMPARE(sum->GetInput(0)->GetPoint(20), QPoint(140, 70));
        }

        // A block out of the cell's range is kept with the wire from it.
        {
            platform::DialogRecorder recorder;
            QByteArray damaged = sample;
            // A bottom of 9999999 places block 1 outside the cell. It is moved, and block 3's
            // input from it stays wired and compiles.
            damaged.replace("20,20,80,60\r\nTYPE=103", "20,20,80,9999999\r\nTYPE=103");
            TQuendalModel model;
            QVERIFY(Load(model, damaged, "quelle.mtp"));
            QCOMPARE(MessageBoxTexts(recorder),
                     QStringList{QString::fromUtf8("Block 1 in Zelle 1 lag außerhalb der Zelle und "
                                                   "wurde neu platziert!")});
            QCOMPARE(model.GetCell(0)->Count(), 6);
            QVERIFY(model.FindBlock(Id(1, 3))->GetInput(0) != nullptr);
            const QByteArray compiled = Compile(model.Engine);
            QVERIFY2(!compiled.startsWith("failed"), compiled.constData());
        }
    }

    // Files that end inside a section. `marker` is the warning text with %1 for the path, and
    // `cells` is the number of cells expected.
    void fileCutOffInsideASectionOpensWithWhatItHolds_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("cells");
        const QByteArray sample = Addierer();
        // Cut inside the second cell, behind its first block.
        const qsizetype second = sample.indexOf("#CELL_START", sample.indexOf("#CELL_END"));
        // The cut lands 12 bytes behind the "#BLOCK_END" found in the second cell. That is 10 for
        // the marker plus CR LF, so the file ends right after that block's end line.
        QTest::newRow("cell") << sample.left(sample.indexOf("#BLOCK_END", second) + 12)
                              << QStringLiteral("Fehlendes #CELL_END in Zelle 2!") << 2;
        QTest::newRow("table") << QByteArray("MIRELT Tavrissel plus - project file\r\n"
                                             "Version=1.0\r\n1\r\n\r\n#TABLE_START\r\n"
                                             "Name=T\r\n1;2\r\n")
                               << QStringLiteral("Fehlendes #TABLE_END in %1!") << 0;
        // The cut lands just before the comment's end marker, with no cell or table behind it.
        QTest::newRow("comment") << sample.left(sample.indexOf("#COMMENT_END"))
                                 << QStringLiteral("Fehlendes #COMMENT_END in %1!") << 0;
    }

    void fileCutOffInsideASectionOpensWithWhatItHolds() {
        QFETCH(QByteArray, text);
        QFETCH(QString, marker);
        QFETCH(int, cells);
        platform::DialogRecorder recorder;
        TQuendalModel model;
        // The open succeeds with exactly one warning box, whose %1 is replaced by the full path.
        QVERIFY(Load(model, text, "kurz.mtp"));
        const QString path = Path("kurz.mtp");
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QCOMPARE(recorder.Boxes().front().kind, platform::BoxKind::Warning);
        QCOMPARE(recorder.Boxes().front().text, QString(marker).replace("%1", path));
        // The file name is kept, the model is not marked modified, and the file's bytes are
        // untouched.
        QCOMPARE(model.FileName(), path);
        QCOMPARE(model.CellCount(), cells);
        if (cells > 0) {
            // The cut cell keeps the one block read before the cut and its name.
            QCOMPARE(model.GetCell(0)->Count(), 6);
            QCOMPARE(model.GetCell(1)->Count(), 1);
            QCOMPARE(model.GetCell(1)->Name, std::string("Nochmal"));
        } else if (marker.contains("#TABLE_END")) {
            QCOMPARE(model.TableCount(), 1);
            QCOMPARE(*model.GetTable(0)->Lines, TLines{"1;2"});
        } else {
            QCOMPARE(model.Comment.size(), size_t(2));
        }
        QVERIFY(!model.Modified());
        QCOMPARE(ReadFile(path), text);
    }

    // Each rectangle lies out of the cell's range: maximum left/top with minimum right/bottom, a
    // block far below, and a block far to the left.
    void rectangleOutOfTheCellsRangeIsBroughtIntoIt() {
        // Near the 32-bit limit: sizing such a block would overflow.
        for (const char* rect : {"2147483647,2147483647,-2147483648,-2147483648",
                                 "10,3000000,70,3000040", "-1048577,10,50,50"}) {
            platform::DialogRecorder recorder;
            // GraphBlock at (10, 10) writes the rectangle "10,10,70,50", so the find locates this
            // block's rectangle line.
            TLines bad = GraphBlock({Id(7, 1), 700, {"1"}, {}, 10, 10});
            *std::find(bad.begin(), bad.end(), "10,10,70,50") = rect;
            TLines cell = GraphBlock({Id(7, 2), 700, {"2"}, {}, 110, 10});
            // The bad block's lines go in front of the good block's, and both go to Cell as a
            // single entry.
            cell.insert(cell.begin(), bad.begin(), bad.end());
            TLines project = {Header, "Version=1.0", "1", ""};
            AppendCell(project, Cell(7, "Rand", {cell}));
            TQuendalModel model;
            QVERIFY(Load(model, project));
            QCOMPARE(MessageBoxTexts(recorder),
                     QStringList{QString::fromUtf8("Block 1 in Zelle 7 lag außerhalb der Zelle und "
                                                   "wurde neu platziert!")});
            QCOMPARE(model.GetCell(0)->Count(), 2);
            const TBlock* kept = model.GetCell(0)->Get(0);
            QCOMPARE(kept->ID, Id(7, 1));
            // The moved block lands inside the cell, with positive top and edges below 2000.
            QVERIFY(kept->Rect.Top > 0 && kept->Rect.Bottom < 2000 && kept->Rect.Right < 2000);
            // The save holds it, with its parameter.
            QVERIFY(model.Save());
            const QByteArray saved = ReadFile(Path("p.mtp"));
            // The moved block's ID line and its parameter section are both in the save.
            QVERIFY(saved.contains("ID=458753\r\n"));
            QVERIFY(saved.contains("\r\n#DLLDATA_START\r\n1\r\n#DLLDATA_END\r\n"));
        }
    }

    void fileCutOffBehindASectionStartOpensQuietly() {
        const QByteArray sample = Addierer();
        // The start of the second cell: the first "#CELL_START" behind the first "#CELL_END".
        const qsizetype second = sample.indexOf("#CELL_START", sample.indexOf("#CELL_END"));
        const QByteArray head = "MIRELT Tavrissel plus - project file\r\nVersion=1.0\r\n1\r\n";
        // The last line of a file is not read.
        for (const auto& [text, cells] :
             {std::tuple{sample.left(second + 13), 1}, std::tuple{head + "#TABLE_START", 0}}) {
            platform::DialogRecorder recorder;
            TQuendalModel model;
            QVERIFY(Load(model, text, "ende.mtp"));
            QCOMPARE(MessageBoxTexts(recorder), QStringList());
            QCOMPARE(model.CellCount(), cells);
        }
    }

    void longLinesAnywhereOpen_data() {
        QTest::addColumn<int>("place");
        QTest::newRow("wire") << int(WireLine);
        QTest::newRow("comment") << int(CommentLine);
        QTest::newRow("table") << int(TableLine);
        QTest::newRow("parameter") << int(ParameterLine);
        QTest::newRow("comment block") << int(CommentBlockText);
        QTest::newRow("cell name") << int(CellName);
        QTest::newRow("font") << int(FontLine);
        QTest::newRow("bitmap") << int(BitmapLine);
        QTest::newRow("rectangle") << int(RectangleLine);
    }

    // A long line is placed at each position in turn. Each case checks that the whole text is kept
    // where it belongs and that a save writes it back.
    void longLinesAnywhereOpen() {
        QFETCH(int, place);
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, LongLineProject(LongLinePlace(place)), "lang.mtp"));
        QCOMPARE(model.CellCount(), 1);
        const TBlockList& cell = *model.GetCell(0);
        QCOMPARE(cell.Count(), 3);
        const std::string text(LongLineLength, 'x');
        const auto* source = static_cast<const TGraphBlock*>(cell.Get(0));
        const auto* comment = static_cast<const TTextBlock*>(cell.Get(2));
        switch (place) {
        case WireLine: {
            // Every point read: the last one stays on the destination.
            const TInputLine* wire = cell.Get(1)->GetInput(0);
            // The wire is cut to MaxWirePoints, and its last point lies on the destination block's
            // input. The cut is reported in the single box.
            QCOMPARE(wire->PointCount, MaxWirePoints);
            QCOMPARE(wire->GetPoint(MaxWirePoints - 1), QPoint(110, 20));
            QCOMPARE(MessageBoxTexts(recorder).size(), 1);
            break;
        }
        case CommentLine:
            QCOMPARE(model.Comment, TLines{text});
            break;
        case TableLine:
            QCOMPARE(*model.GetTable(0)->Lines, TLines{text});
            break;
        case ParameterLine:
            QCOMPARE(source->ParamText, text);
            break;
        case CommentBlockText:
            QCOMPARE(comment->Text, text);
            // The comment block's width follows its text, so the long text makes it wider than
            // 2000.
            QVERIFY(comment->Rect.Right > 2000);
            break;
        case CellName:
            QCOMPARE(cell.Name, text);
            break;
        case FontLine:
            QCOMPARE(comment->FontName, text);
            // The font is looked up by the name's start.
            QVERIFY(comment->Font().family().size() < 10000);
            break;
        case BitmapLine:
            QCOMPARE(static_cast<const TGraphBlock*>(cell.Get(1))->BmpFile, text);
            QCOMPARE(MessageBoxTexts(recorder).size(), 1);
            // The missing bitmap is reported once, and the long file name is cut in the message to
            // under 1000 characters.
            QVERIFY(MessageBoxTexts(recorder).first().size() < 1000);
            break;
        default:
            // With the long rectangle line, block 2 still stands at its written left edge of 110.
            QCOMPARE(cell.Get(1)->Rect.Left, 110);
            break;
        }
        // The save keeps the long line; of the wire, its points kept.
        QVERIFY(model.Save());
        const QByteArray saved = ReadFile(Path("lang.mtp"));
        // The wire is saved as its kept points, in the same form InputAsText gives. Other places
        // save the long text whole, so the count of 'x' matches the source. The rectangle is left
        // out of that comparison.
        if (place == WireLine)
            QVERIFY(saved.contains(
                QByteArray::fromStdString("\r\nIN00=" + cell.Get(1)->InputAsText(0) + "\r\n")));
        else if (place != RectangleLine) // the long text whole
            QCOMPARE(saved.count('x'), LongLineProject(LongLinePlace(place)).count('x'));
    }

    // A long line between sections fails the open. Its quote in the message is cut to 80
    // characters followed by "...".
    void longLineInAMessageIsCut() {
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(!Load(model, LongLineProject(SectionLine), "lang.mtp"));
        QCOMPARE(MessageBoxTexts(recorder),
                 QStringList{QString("Falscher Zellenbeginn in %1:\r%2...")
                                 .arg(Path("lang.mtp"), QString(80, 'x'))});
    }

    // Lines that look like markers, or that are the escape byte alone, must round-trip unchanged
    // through cell name, parameter, comment block, project comment and table.
    void linesLikeMarkersAreWrittenAsTheyStand() {
        TLines cell =
            Cell(1, "#1 Zelle",
                 {GraphBlock({Id(1, 1), 702, {"# Text", "\x1B", "#CELL_END"}, {}, 10, 10}),
                  CommentBlock(Id(1, 2), "#1 Z\xE4hler", 10, 100)});
        TLines project = {Header,
                          "Version=1.0",
                          "1",
                          "",
                          "#COMMENT_START",
                          "#1 Z\xE4hler",
                          "#COMMENT_END",
                          "",
                          "#TABLE_START",
                          "Name=T",
                          "# Kopf",
                          "#",
                          "\x1B#TABLE_END",
                          "#TABLE_END",
                          ""};
        // Escaped: the reader would take them as markers, or as the escape.
        *std::find(cell.begin(), cell.end(), "\x1B") = "\x1B\x1B\x1B";
        *std::find(cell.begin(), cell.end(), "#CELL_END") = "\x1B#CELL_END";
        AppendCell(project, cell);
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, project));
        // Measured in the font at hand, the comment block's width is the program's own.
        const TRect& r = model.GetCell(0)->Get(1)->Rect;
        *std::find(project.begin(), project.end(), "10,100,66,113") =
            std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
            "," + std::to_string(r.Bottom);
        // Parameter lines are joined with CR LF, and both escapes are gone.
        QCOMPARE(static_cast<TGraphBlock*>(model.GetCell(0)->Get(0))->ParamText,
                 std::string("# Text\r\n\x1B\r\n#CELL_END"));
        // The table's escaped end marker reads as a data line, while "# Kopf" and "#" stand
        // unescaped.
        QCOMPARE(*model.GetTable(0)->Lines, (TLines{"# Kopf", "#", "#TABLE_END"}));
        QVERIFY(model.Save());
        QCOMPARE(ReadFile(Path("p.mtp")), Join(project));

        // Files of the earlier form escaped every line that began with "#": they read the same.
        TLines earlier = project;
        const auto cellStart = std::find(earlier.begin(), earlier.end(), "#CELL_START");
        // Index 6 is the comment's end, so the comment's own text line stays unescaped. The same
        // text in the comment block, behind the cell start, is escaped, and the cell name "#1
        // Zelle" is not.
        for (auto line = earlier.begin() + 6; line != earlier.end(); ++line) {
            if (*line == "# Kopf" || *line == "#" || *line == "# Text" ||
                (line > cellStart && *line == "#1 Z\xE4hler"))
                line->insert(0, "\x1B");
        }
        TQuendalModel older;
        QVERIFY(Load(older, earlier, "alt.mtp"));
        QVERIFY(older.Save());
        // The older file saves in the new form, equal to the project above.
        QCOMPARE(ReadFile(Path("alt.mtp")), Join(project));
        QCOMPARE(MessageBoxTexts(recorder), QStringList());
    }

    void readFaultsAreToldAtEveryOpenButNotOnUndo() {
        // A block with its type line removed, and a block naming a picture file that does not
        // exist.
        TLines untyped = GraphBlock({Id(1, 2), 104, {}, {}, 110, 10});
        untyped.erase(std::find(untyped.begin(), untyped.end(), "TYPE=104"));
        TLines pictured = GraphBlock({Id(1, 1), 700, {"5"}, {}, 10, 10});
        pictured.insert(std::find(pictured.begin(), pictured.end(), "#BLOCK_END"),
                        "BmpFile=fehlt.bmp");
        const TLines project = ProjectOf({Cell(1, "Bild", {pictured, untyped})});
        const QStringList told = {
            CellBox(1, {QStringLiteral("Die Bitmapdatei %1 kann nicht geladen werden.")
                            .arg(FindBitmapFile(QStringLiteral("fehlt.bmp"))),
                        QStringLiteral("Block 2 in Zelle 1 hat keinen Blocktyp!"),
                        QStringLiteral("Fehler beim Lesen der Programmzelle 1!")})};
        platform::DialogRecorder recorder;
        for (int open = 0; open < 2; ++open) {
            // Cleared each round, so the second open must report everything again rather than
            // nothing.
            recorder.Clear();
            TQuendalModel model;
            QVERIFY(Load(model, project));
            QCOMPARE(MessageBoxTexts(recorder), told);
            // The block without a type is saved as it was read.
            QVERIFY(model.Save());
            // The untyped block keeps its lines through the save, so the bytes equal the text
            // loaded.
            QCOMPARE(ReadFile(Path("p.mtp")), Join(project));
            // Delete, undo, redo and undo again end with both blocks back. The list of boxes is
            // unchanged, so none of these steps reports the read faults again.
            model.DeleteCellWithUndo(1);
            model.Undo();
            model.Redo();
            model.Undo();
            QCOMPARE(model.GetCell(0)->Count(), 2);
            QCOMPARE(MessageBoxTexts(recorder), told);
        }
    }

    // A second cell 5 gets the lowest number no cell of the file uses, here 1, in its own engine
    // page. The first cell's page keeps its blocks.
    void duplicateCellNumberDoesNotClearTheFirstPage() {
        platform::DialogRecorder recorder;
        TLines project = {Header, "Version=1.0", "1", ""};
        AppendCell(project, FirstCell());
        // A default name follows the number.
        TLines again = FirstCell();
        // A name that is the default for the old number is replaced by the default for the new
        // one, so the cell is named "Zelle 1".
        again[1] = "NAME=Zelle 5";
        AppendCell(project, again);
        TQuendalModel model;
        QVERIFY(Load(model, project));
        QCOMPARE(model.GetCell(1)->Name, std::string("Zelle 1"));
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QCOMPARE(recorder.Boxes().front().kind, platform::BoxKind::Warning);
        QCOMPARE(
            recorder.Boxes().front().text,
            QString::fromUtf8("Programmzelle 5 ist doppelt vorhanden und erhält die Nummer 1."));
        QCOMPARE(model.CellCount(), 2);
        // The first cell's page still holds its blocks; the second has a page of its own.
        QCOMPARE(QByteArray(MoltraneGetBlockParam(model.Engine, Id(5, 1))), QByteArray("42"));
        QCOMPARE(QByteArray(MoltraneGetBlockParam(model.Engine, Id(1, 1))), QByteArray("42"));
    }

    // Each table text uses '|' for line breaks. `names` lists each table read as name, ':' and its
    // lines joined by '|', and `told` is the expected box with %1 for the path.
    void damagedTablesKeepTheirLines_data() {
        QTest::addColumn<QByteArray>("tables");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("told");
        // A second start before an end closes the first table. Both keep their data lines, and the
        // missing end is reported.
        QTest::newRow("no end") << QByteArray("#TABLE_START|Name=A|0 0||#TABLE_START|Name=B|1 1|"
                                              "#TABLE_END")
                                << QStringList{"A:0 0", "B:1 1"}
                                << QStringLiteral("Fehlendes #TABLE_END in %1!");
        // A repeated start line is dropped without a box.
        QTest::newRow("start twice")
            << QByteArray("#TABLE_START|#TABLE_START|Name=A|0 0|#TABLE_END") << QStringList{"A:0 0"}
            << QString();
        // The counter is 4 in this project, so a table without a name line is named after it. The
        // box lists the table as unnamed.
        QTest::newRow("no name")
            << QByteArray("#TABLE_START|0 0|3 3|#TABLE_END") << QStringList{"Tabelle 4:0 0|3 3"}
            << QString::fromUtf8("Beschädigte Tabellen in %1 wurden mit allen Zeilen gelesen:\r"
                                 "Tabelle 4 (ohne Namen)");
        // The later table already holds the counter's name, so the unnamed one takes the next, 5.
        QTest::newRow("no name, a later table has the next")
            << QByteArray("#TABLE_START|0 0|#TABLE_END|#TABLE_START|Name=Tabelle 4|1 1|#TABLE_END")
            << QStringList{"Tabelle 5:0 0", "Tabelle 4:1 1"}
            << QString::fromUtf8("Beschädigte Tabellen in %1 wurden mit allen Zeilen gelesen:\r"
                                 "Tabelle 5 (ohne Namen)");
    }

    void damagedTablesKeepTheirLines() {
        QFETCH(QByteArray, tables);
        QFETCH(QStringList, names);
        QFETCH(QString, told);
        platform::DialogRecorder recorder;
        TLines project = {Header, "Version=1.0", "4", ""};
        for (const QByteArray& line : tables.split('|'))
            project.push_back(line.toStdString());
        TQuendalModel model;
        QVERIFY(Load(model, project));
        QCOMPARE(MessageBoxTexts(recorder),
                 told.isEmpty() ? QStringList() : QStringList{told.arg(Path("p.mtp"))});
        QStringList read;
        for (int i = 0; i < model.TableCount(); ++i) {
            const TConversionTable* table = model.GetTable(i);
            QStringList lines;
            for (const std::string& line : *table->Lines)
                lines << QString::fromStdString(line);
            read << QString::fromStdString(table->Name) + ":" + lines.join('|');
        }
        QCOMPARE(read, names);
    }

    // `told` is the single expected box and `tables` the number of project tables.
    void strayTableStartInACellIsPassedOver_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("tables");
        TLines inBlock = FirstCell();
        // The table start inside block 2 of cell 5 is skipped with a box, and neither cell loses a
        // block.
        inBlock.insert(std::find(inBlock.begin(), inBlock.end(), "TYPE=104"), "#TABLE_START");
        QTest::newRow("inside a block") << Join(ProjectOf({inBlock, SecondCell()}))
                                        << QString::fromUtf8("Überzähliges #TABLE_START in "
                                                             "Zelle 5 übergangen!")
                                        << 0;
        // A cell that lost its end before a real table keeps both; a cell start starts a cell.
        for (const bool table : {true, false}) {
            TLines unended = ProjectOf({FirstCell(), SecondCell()});
            const auto end = unended.erase(std::find(unended.begin(), unended.end(), "#CELL_END"));
            if (table)
                unended.insert(end, {"#TABLE_START", "Name=T", "1 1", "#TABLE_END", ""});
            QTest::newRow(table ? "real table behind a cell without end"
                                : "cell behind a cell without end")
                << Join(unended) << QStringLiteral("Fehlendes #CELL_END in Zelle 5!") << int(table);
        }
    }

    void strayTableStartInACellIsPassedOver() {
        QFETCH(QByteArray, text);
        QFETCH(QString, told);
        QFETCH(int, tables);
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, text, "p.mtp"));
        QCOMPARE(MessageBoxTexts(recorder), QStringList{told});
        QCOMPARE(model.TableCount(), tables);
        QCOMPARE(model.CellCount(), 2);
        QCOMPARE(model.GetCell(0)->Count(), 3);
        QCOMPARE(model.GetCell(1)->Count(), 3);
        QVERIFY(model.Save());
        // When no table was added, the save equals the intact project, so the stray line left no
        // trace.
        if (tables == 0)
            QCOMPARE(ReadFile(Path("p.mtp")), Join(ProjectOf({FirstCell(), SecondCell()})));
        SavedReopensQuietly(model);
    }

    // Inside a comment that has its end, a section start line is plain comment text and
    // round-trips.
    void commentWithoutAnyEndStopsBeforeTheFirstSection() {
        // With its end, a section start in the comment is its text.
        TLines project = SampleProject();
        const auto end = std::find(project.begin(), project.end(), "#COMMENT_END");
        project.insert(end, "#CELL_START");
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, project));
        QCOMPARE(model.Comment.back(), std::string("#CELL_START"));
        QVERIFY(model.Save());
        QCOMPARE(ReadFile(Path("p.mtp")), Join(project));
        QCOMPARE(MessageBoxTexts(recorder), QStringList());

        // Without an end anywhere the comment gives up the tables and cells behind it.
        project = SampleProject();
        // With no end marker anywhere, the comment stops at the first section start. It keeps its
        // three lines, and the tables and cells behind it load.
        project.erase(std::find(project.begin(), project.end(), "#COMMENT_END"));
        TQuendalModel unended;
        QVERIFY(Load(unended, project));
        QCOMPARE(MessageBoxTexts(recorder),
                 QStringList{QString("Fehlendes #COMMENT_END in %1!").arg(Path("p.mtp"))});
        QCOMPARE(unended.Comment.size(), size_t(3));
        QCOMPARE(unended.TableCount(), 2);
        QCOMPARE(unended.CellCount(), 2);
        QVERIFY(unended.Save());
        // The save writes the missing end back, giving exactly the undamaged sample.
        QCOMPARE(ReadFile(Path("p.mtp")), Join(SampleProject()));
    }

    void guessedOrDroppedBlockLinesAreToldOnce_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("told");
        // Replaces one line of the first cell with `replacement` and builds a project with both
        // cells.
        const auto damaged = [](const std::string& line, const TLines& replacement) {
            TLines cell = FirstCell();
            const auto at = cell.erase(std::find(cell.begin(), cell.end(), line));
            cell.insert(at, replacement.begin(), replacement.end());
            return Join(ProjectOf({cell, SecondCell()}));
        };
        // GraphBlock at (110, 10) writes the rectangle "110,10,170,50", the line replaced below.
        const std::string rect = "110,10,170,50";
        // A rectangle whose top does not read gets a new place. One whose edges are swapped, or
        // that lacks its bottom, keeps its left and top, as the later check of left 110 shows.
        QTest::newRow("rectangle without its place")
            << damaged(rect, {"110,x,170,50"})
            << QString::fromUtf8(
                   "Block 2 in Zelle 5 hatte unvollständige Koordinaten und wurde neu platziert!");
        QTest::newRow("rectangle upside down")
            << damaged(rect, {"110,50,170,10"})
            << QString::fromUtf8(
                   "Block 2 in Zelle 5 hatte unvollständige Koordinaten und behält seinen Platz!");
        QTest::newRow("rectangle without its size")
            << damaged(rect, {"110,10,170"})
            << QString::fromUtf8(
                   "Block 2 in Zelle 5 hatte unvollständige Koordinaten und behält seinen Platz!");
        // The parameter's end marker becomes a picture line, so the parameter runs to the block
        // end. It still reads as "42", and the picture line is still taken.
        TLines unended = FirstCell();
        const auto param = std::find(unended.begin(), unended.end(), "#DLLDATA_END");
        *param = "BmpFile=bild.bmp";
        QTest::newRow("parameter without its end")
            << Join(ProjectOf({unended, SecondCell()}))
            << QStringLiteral("Block 1 in Zelle 5: Parameter ohne #DLLDATA_END bis zum Blockende "
                              "gelesen!");
    }

    void guessedOrDroppedBlockLinesAreToldOnce() {
        QFETCH(QByteArray, text);
        QFETCH(QString, told);
        // The picture is written to the current folder so that bild.bmp loads without a box of its
        // own.
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save("bild.bmp"));
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, text, "p.mtp"));
        QCOMPARE(MessageBoxTexts(recorder), QStringList{told});
        // The blocks with the parameter and the wire.
        const TBlockList& cell = *model.GetCell(0);
        QCOMPARE(cell.Count(), 3);
        QCOMPARE(static_cast<const TGraphBlock*>(cell.Get(0))->ParamText, std::string("42"));
        // Block 2 keeps its wire from block 1 whatever happened to its rectangle or parameter.
        QVERIFY(cell.Get(1)->GetInput(0) != nullptr);
        QCOMPARE(cell.Get(1)->GetInput(0)->SourceId, Id(5, 1));
        if (told.contains("Platz"))
            QCOMPARE(cell.Get(1)->Rect.Left, 110);
        if (told.contains("DLLDATA"))
            QCOMPARE(static_cast<const TGraphBlock*>(cell.Get(0))->BmpFile,
                     std::string("bild.bmp"));
        QVERIFY(model.Save());
        SavedReopensQuietly(model);
    }

    void repeatedLineIsPassedOverAndTheBlockKeepsItsLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("told");
        // The first cell's first line that begins so, doubled; told of the block it is in, or
        // of the cell.
        const struct {
            const char* name;
            std::string start;
            int block;
        } rows[] = {{"comment's alias", "TextBlock", 3},
                    {"comment's number line", "ID=327683", 3},
                    {"comment's text", "Ausgabe", 3},
                    {"font", "Font=", 3},
                    {"rectangle", "110,10,", 2},
                    {"wire", "IN00=", 2},
                    {"type", "TYPE=104", 2},
                    {"parameter start", "#DLLDATA_START", 1},
                    {"parameter end", "#DLLDATA_END", 1},
                    {"block start", "#BLOCK_START", 0},
                    {"block end", "#BLOCK_END", 0}};
        for (const auto& row : rows) {
            TLines cell = FirstCell();
            const auto at = std::find_if(cell.begin(), cell.end(), [&row](const std::string& line) {
                return line.starts_with(row.start);
            });
            const QString line = QString::fromStdString(*at);
            // The first matching line is inserted again just before itself, so the cell holds it
            // twice in a row.
            cell.insert(at, *at);
            QTest::newRow(row.name)
                << Join(ProjectOf({cell, SecondCell()}))
                << (row.block > 0
                        ? QString::fromUtf8("Block %1 in Zelle 5: überzähliges %2 übergangen!")
                              .arg(row.block)
                              .arg(line)
                        : QString::fromUtf8("Überzähliges %1 in Zelle 5 übergangen!").arg(line));
        }
    }

    void repeatedLineIsPassedOverAndTheBlockKeepsItsLines() {
        QFETCH(QByteArray, text);
        QFETCH(QString, told);
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, text, "p.mtp"));
        QCOMPARE(MessageBoxTexts(recorder), QStringList{told});
        QVERIFY(model.Save());
        // The duplicate is dropped, and the save equals the undamaged project.
        QCOMPARE(ReadFile(Path("p.mtp")), Join(ProjectOf({FirstCell(), SecondCell()})));
        SavedReopensQuietly(model);
    }

    // `saved` is the expected file after Save; an empty array skips that comparison.
    void damagedSectionLineStaysLocal_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QByteArray>("saved");
        const QByteArray intact = Join(TablesAndCells());
        QTest::newRow("stray cell end")
            << Damaged([&](TLines& lines) { lines.insert(Find(lines, "TYPE=104"), "#CELL_END"); })
            << QStringList{QString::fromUtf8("Überzähliges #CELL_END in Zelle 5 übergangen!")}
            << intact;
        QTest::newRow("cell end twice")
            << Damaged([&](TLines& lines) { lines.insert(Find(lines, "#CELL_END"), "#CELL_END"); })
            << QStringList{QString::fromUtf8("Überzähliges #CELL_END in Zelle 5 übergangen!")}
            << intact;
        // A line end that lost its LF ends the line all the same.
        const auto loneCr = [&](const QByteArray& from, const QByteArray& to) {
            QByteArray text = intact;
            const qsizetype at = text.indexOf(from);
            text.replace(at, from.size(), to);
            const qsizetype cr = at + to.indexOf('\r');
            return std::pair{text, QStringList{QStringLiteral("In %1 endet Zeile ") +
                                               QString::number(text.left(cr).count('\n') + 1) +
                                               QStringLiteral(" mit einem einzelnen CR; es wurde "
                                                              "als Zeilenende gelesen!")}};
        };
        for (const auto& [name, from, to] :
             {std::tuple{"lone CR between cells", "#CELL_END\r\n\r\n#CELL_START",
                         "#CELL_END\r#CELL_START"},
              std::tuple{"lone CR behind a cell start", "#CELL_START\r\nID=2", "#CELL_START\rID=2"},
              std::tuple{"lone CR behind a table start", "#TABLE_START\r\nName=Extern",
                         "#TABLE_START\rName=Extern"}}) {
            const auto [text, told] = loneCr(from, to);
            QTest::newRow(name) << text << told << intact;
        }
        // A table in a cell, with the cell's end behind it, is the project's; the blocks behind
        // it stay in the cell.
        const TLines table = {"#TABLE_START", "Name=Innen", "1 1", "#TABLE_END"};
        // A table inside cell 5, before its second block, is read as a project table. Cell 5 keeps
        // its blocks.
        QTest::newRow("table inside a cell")
            << Damaged([&](TLines& lines) {
                   lines.insert(Find(lines, "#BLOCK_START", 1), table.begin(), table.end());
               })
            << QStringList{QString::fromUtf8("Die Tabelle Innen stand in Zelle 5 und wurde als "
                                             "Tabelle des Projekts gelesen!")}
            << Damaged([&](TLines& lines) {
                   const auto at = Find(lines, "#CELL_START");
                   // The saved file has the table, then a blank line, in front of the first cell.
                   lines.insert(lines.insert(at, ""), table.begin(), table.end());
               });
        // A cell in a cell, the cell's end behind it, comes after it.
        TLines inner = Cell(7, "Innen", {GraphBlock({Id(7, 1), 700, {"7"}, {}, 10, 10})});
        // Cell returns the cell's lines without its start and end markers, so both are added to
        // nest a whole cell.
        inner.insert(inner.begin(), "#CELL_START");
        inner.push_back("#CELL_END");
        QTest::newRow("cell inside a cell")
            << Damaged([&](TLines& lines) {
                   lines.insert(Find(lines, "#BLOCK_START", 1), inner.begin(), inner.end());
               })
            << QStringList{QString::fromUtf8("Die Programmzelle 7 stand in Zelle 5 und wurde "
                                             "dahinter gelesen!")}
            << Damaged([&](TLines& lines) {
                   // Two lines past cell 5's end is behind its trailing blank line. The nested
                   // cell is saved there, between cells 5 and 2.
                   const auto behind = Find(lines, "#CELL_END") + 2;
                   lines.insert(lines.insert(behind, ""), inner.begin(), inner.end());
               });
        // A block that lost its end and the next one its start: the parameter that runs into
        // that one is told.
        QTest::newRow("parameter running into the next block")
            << Damaged([&](TLines& lines) {
                   const auto end = Find(lines, "#DLLDATA_END");
                   // Four lines from the parameter's end are erased, taking block 1's end and
                   // block 2's start. The bytes after mending are not compared.
                   lines.erase(end, end + 4);
               })
            << QStringList{QString::fromUtf8("Block 1 in Zelle 5: Parameter reicht in einen "
                                             "weiteren Block!")}
            << QByteArray();
        // A trailing blank makes the block ID unreadable. The block takes the number given in the
        // message, and the save matches the intact project.
        QTest::newRow("block number that does not read")
            << Damaged([&](TLines& lines) { *Find(lines, "ID=327682") = "ID=327682 "; })
            << QStringList{QString::fromUtf8("Ungültige Block-ID: ID=327682 ! Der Block erhält "
                                             "die Nummer 2 in Zelle 5.")}
            << intact;
        QTest::newRow("empty line before the cell's name")
            << Damaged([&](TLines& lines) { lines.insert(Find(lines, "NAME=Ende"), ""); })
            << QStringList{QString::fromUtf8("Leere Zeile vor dem Namen der Zelle 2 übergangen!")}
            << intact;
        QTest::newRow("table name line twice")
            << Damaged(
                   [&](TLines& lines) { lines.insert(Find(lines, "Name=Extern"), "Name=Extern"); })
            << QStringList{QString::fromUtf8("Beschädigte Tabellen in %1 wurden mit allen Zeilen "
                                             "gelesen:\rExtern (überzähliges Name=Extern "
                                             "übergangen)")}
            << intact;
    }

    void damagedSectionLineStaysLocal() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, told);
        QFETCH(QByteArray, saved);
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, text, "p.mtp"));
        // The expected boxes name the full path where they hold %1.
        for (QString& message : told)
            message.replace(QStringLiteral("%1"), Path("p.mtp"));
        QCOMPARE(MessageBoxTexts(recorder), told);
        QVERIFY(model.Save());
        if (!saved.isEmpty())
            QCOMPARE(ReadFile(Path("p.mtp")), saved);
        SavedReopensQuietly(model);
    }

    void whatACellMendsIsToldInOneBoxPerCell() {
        // 25 blocks of cell 1 without the place of their rectangles, and one of cell 2: a box
        // for each cell, the first cut behind 20 lines.
        const auto placeless = [](int cell, int count) {
            std::vector<TLines> blocks;
            for (int local = 1; local <= count; ++local) {
                TLines block = GraphBlock({Id(cell, local), 700, {"1"}, {}, 10, 10 + 50 * local});
                block[3] = "10,x,70,50";
                blocks.push_back(block);
            }
            return blocks;
        };
        const auto told = [](int cell, int local) {
            return QString::fromUtf8("Block %1 in Zelle %2 hatte unvollständige Koordinaten und "
                                     "wurde neu platziert!")
                .arg(local)
                .arg(cell);
        };
        QStringList first;
        for (int local = 1; local <= 20; ++local)
            first << told(1, local);
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, ProjectOf({Cell(1, "Eins", placeless(1, 25)),
                                       Cell(2, "Zwei", placeless(2, 1))})));
        // Cell 1's box opens with its total of 25, lists the first 20 messages and counts the
        // remaining 25 - 20 = 5. Cell 2's single message stands alone without that heading.
        QCOMPARE(MessageBoxTexts(recorder),
                 (QStringList{QStringLiteral("Beim Lesen von Zelle 1 (25 Meldungen):\r") +
                                  first.join('\r') + QStringLiteral("\r... und 5 weitere"),
                              told(2, 1)}));
        QCOMPARE(model.GetCell(0)->Count(), 25);
    }
    void renumberedCellTellsOnlyWhatChanged() {
        // The second cell 1 holds the blocks of a cell 2 and takes that number: they stay as read.
        const TLines second = Cell(1, "Zwei",
                                   {GraphBlock({Id(2, 1), 700, {"7"}, {}, 10, 10}),
                                    GraphBlock({Id(2, 2), 104, {"1"}, {Id(2, 1)}, 110, 10})});
        platform::DialogRecorder recorder;
        TQuendalModel model;
        // Cells 5, 1 and a second 1 whose blocks all belong to cell 2. The second cell 1 takes 2,
        // and its block IDs and wire need no change.
        QVERIFY(Load(model, ProjectOf({FirstCell(), SecondCell(1), second})));
        QCOMPARE(MessageBoxTexts(recorder),
                 QStringList{QString::fromUtf8(
                     "Programmzelle 1 ist doppelt vorhanden und erhält die Nummer 2.")});
        const TBlockList& moved = *model.GetCell(2);
        QCOMPARE(moved.CellNumber, uint16_t(2));
        QCOMPARE(moved.Get(1)->ID, Id(2, 2));
        QCOMPARE(moved.Get(1)->GetInput(0)->SourceId, Id(2, 1));
        QVERIFY(model.Save());
        SavedReopensQuietly(model);
    }

    void blockRenumberedInASecondCellIsToldWhereItEndsUp() {
        platform::DialogRecorder recorder;
        const TLines first = Cell(1, "Eins", {GraphBlock({Id(1, 1), 700, {"1"}, {}, 10, 10})});
        const TLines second = Cell(1, "Zwei", {GraphBlock({Id(3, 1), 700, {"2"}, {}, 10, 10})});
        TQuendalModel model;
        // Block Id(3, 1) does not fit its cell and is given local number 1. The message names cell
        // 2, the number the cell ends with, and both messages share cell 2's box.
        QVERIFY(Load(model, ProjectOf({first, second})));
        QCOMPARE(MessageBoxTexts(recorder),
                 QStringList{CellBox(
                     2, {QString::fromUtf8("Ungültige Block-ID: ID=196609! Der Block erhält die "
                                           "Nummer 1 in Zelle 2."),
                         QString::fromUtf8("Programmzelle 1 ist doppelt vorhanden und erhält "
                                           "die Nummer 2.")})});
        QCOMPARE(model.GetCell(1)->Get(0)->ID, Id(2, 1));
    }

    void secondCellOfOneNumberGetsAFreeNumber() {
        platform::DialogRecorder recorder;
        // A cell of two wired blocks under the given number, used both for loading and for the
        // reference.
        const auto twin = [](int number) {
            return Cell(number, "Zwilling",
                        {GraphBlock({Id(number, 1), 700, {"7"}, {}, 10, 10}),
                         GraphBlock({Id(number, 2), 104, {"1"}, {Id(number, 1)}, 110, 10})});
        };
        // The later cell 1 keeps its number: the twin takes one that no cell of the file names.
        const TLines one = Cell(1, "Eins", {GraphBlock({Id(1, 1), 700, {"1"}, {}, 10, 10})});
        TQuendalModel model;
        // File cells 5, 2, 5 and 1. The second 5 gets 3, the lowest number no cell of the file
        // names, even a later one. Its block IDs and wire move to 3.
        QVERIFY(Load(model, ProjectOf({FirstCell(), SecondCell(), twin(5), one})));
        QCOMPARE(MessageBoxTexts(recorder),
                 QStringList{QString::fromUtf8(
                     "Programmzelle 5 ist doppelt vorhanden und erhält die Nummer 3.")});
        QCOMPARE(model.CellCount(), 4);
        const TBlockList* moved = model.GetCell(2);
        QCOMPARE(moved->CellNumber, uint16_t(3));
        QCOMPARE(moved->Name, std::string("Zwilling"));
        QCOMPARE(moved->Get(1)->ID, Id(3, 2));
        QCOMPARE(moved->Get(1)->GetInput(0)->SourceId, Id(3, 1));
        QCOMPARE(model.GetCell(3)->CellNumber, uint16_t(1));
        // Every cell is compiled, each from its own page.
        ReferenceEngine reference({FirstCell(), SecondCell(), twin(3), one});
        QVERIFY(reference.pushed);
        QCOMPARE(Compile(model.Engine), Compile(reference.engine));
        QVERIFY(model.Save());
        QCOMPARE(ReadFile(Path("p.mtp")),
                 Join(ProjectOf({FirstCell(), SecondCell(), twin(3), one})));

        // Operations by number reach that cell alone.
        QVERIFY(model.RenameCellWithUndo(3, "Dritte"));
        QCOMPARE(model.GetCell(0)->Name, FirstCell()[1].substr(5));
        QCOMPARE(model.GetCell(2)->Name, std::string("Dritte"));
        model.DeleteCellWithUndo(3);
        QCOMPARE(model.CellCount(), 3);
        QCOMPARE(model.GetCell(0)->Count(), 3);
        QCOMPARE(QByteArray(MoltraneGetBlockParam(model.Engine, Id(5, 1))), QByteArray("42"));
        QVERIFY(!MoltraneGetBlockParam(model.Engine, Id(3, 1)));
        // Undo brings back the twin with its new name and its page. No further box is shown.
        model.Undo();
        QCOMPARE(model.GetCell(2)->Name, std::string("Dritte"));
        QCOMPARE(QByteArray(MoltraneGetBlockParam(model.Engine, Id(3, 1))), QByteArray("7"));
        QCOMPARE(QByteArray(MoltraneGetBlockParam(model.Engine, Id(5, 1))), QByteArray("42"));
        QCOMPARE(MessageBoxTexts(recorder).size(), 1);
    }

    void restoredCellWhoseNumberIsTakenGetsAFreeOne() {
        TQuendalModel model;
        QVERIFY(Load(model, ProjectOf({FirstCell(), SecondCell()})));
        platform::DialogRecorder recorder;
        // After the delete, a new empty cell 2 is made directly, without going through the undo
        // stack.
        model.DeleteCellWithUndo(2);
        // Taken behind the undo stack's back.
        QVERIFY(model.CreateCellAt(-1, 2));
        // The restored cell finds 2 taken. It gets the free number 1, its blocks and wire are
        // renumbered, and its engine parameter "3" is found under the new ID.
        model.Undo();
        QCOMPARE(MessageBoxTexts(recorder),
                 QStringList{QString::fromUtf8(
                     "Programmzelle 2 ist doppelt vorhanden und erhält die Nummer 1.")});
        QCOMPARE(model.CellCount(), 3);
        const TBlockList* restored = model.GetCell(1);
        QCOMPARE(restored->CellNumber, uint16_t(1));
        QCOMPARE(restored->Name, std::string("Ende"));
        QCOMPARE(restored->Get(1)->GetInput(0)->SourceId, Id(1, 1));
        QCOMPARE(QByteArray(MoltraneGetBlockParam(model.Engine, Id(1, 1))), QByteArray("3"));
        QCOMPARE(model.GetCell(2)->CellNumber, uint16_t(2));
        // The redo removes the cell that came back, not the one that took its number.
        model.Redo();
        QCOMPARE(model.CellCount(), 2);
        QCOMPARE(model.GetCell(1)->CellNumber, uint16_t(2));
        QCOMPARE(model.GetCell(1)->Count(), 0);
    }

    void cellAfterDuplicateFollowsInEngineOrder() {
        platform::DialogRecorder recorder;
        const TLines third = Cell(9, "Neun",
                                  {GraphBlock({Id(9, 1), 700, {"9"}, {}, 10, 10}),
                                   GraphBlock({Id(9, 2), 104, {"2"}, {Id(9, 1)}, 110, 10})});
        // Cell 2 appears twice, and the second copy also repeats the name "Ende". One message
        // tells of both the new number 1 and the new name.
        const TLines project = ProjectOf({SecondCell(), FirstCell(), SecondCell(), third});
        TQuendalModel model;
        QVERIFY(Load(model, project));
        QCOMPARE(MessageBoxTexts(recorder),
                 QStringList{QString::fromUtf8(
                     "Programmzelle 2 ist doppelt vorhanden und erhält die Nummer 1 und den "
                     "Namen \"Zelle 1\".")});
        QCOMPARE(model.CellCount(), 4);
        const QByteArray loaded = Compile(model.Engine);
        QVERIFY2(!loaded.startsWith("failed"), loaded.constData());

        // The pages stand in file order, the renumbered one in its place.
        TLines renamed = SecondCell(1);
        *std::find(renamed.begin(), renamed.end(), "NAME=Ende") = "NAME=Zelle 1";
        ReferenceEngine reference({SecondCell(), FirstCell(), renamed, third});
        QVERIFY(reference.pushed);
        QCOMPARE(Compile(reference.engine), loaded);
    }

    void numbersAtTheRangeEndsReachAFixpoint() {
        // A block at the end of the range, one near the bottom, one beyond it that is placed
        // below them, and a wire whose points would overflow.
        TLines wired = GraphBlock({Id(1, 4), 104, {"1"}, {Id(1, 1)}, 110, 10});
        // A wire whose points include the largest and smallest int values; it is removed as
        // invalid.
        wired[4] = "IN00=65537,1:75,35,2147483647,35,-2147483648,35,115,35";
        TLines beyond = GraphBlock({Id(1, 3), 700, {"3"}, {}, 10, 10});
        // A bottom far beyond the cell; this block is moved below the others.
        beyond[3] = "10,10,70,5000000";
        TLines limit = GraphBlock({Id(1, 1), 700, {"1"}, {}, 10, 10});
        // Rectangles at the right edge and near the bottom of the range; they load without a box.
        limit[3] = "1048570,20,1048576,60";
        TLines low = GraphBlock({Id(1, 2), 700, {"2"}, {}, 10, 10});
        low[3] = "10,1048500,70,1048540";
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, ProjectOf({Cell(1, "Eins", {limit, low, beyond, wired})})));
        const QStringList told = {CellBox(
            1,
            {QString::fromUtf8("Block 4 in Zelle 1: ungültige Verbindung an Eingang 00 entfernt!"),
             QString::fromUtf8(
                 "Block 3 in Zelle 1 lag außerhalb der Zelle und wurde neu platziert!")})};
        QCOMPARE(MessageBoxTexts(recorder), told);
        // After mending, every rectangle ends within MaxCellCoordinate.
        for (int i = 0; i < model.GetCell(0)->Count(); ++i)
            QVERIFY(model.GetCell(0)->Get(i)->Rect.Bottom <= MaxCellCoordinate &&
                    model.GetCell(0)->Get(i)->Rect.Right <= MaxCellCoordinate);
        QVERIFY(model.Save());
        const QByteArray saved = ReadFile(Path("p.mtp"));
        TQuendalModel again;
        // The recorder is not cleared, so an unchanged list shows the saved file reopens without
        // new boxes. The second save must match the first byte for byte.
        QVERIFY(again.LoadFromFile(Path("p.mtp")));
        QCOMPARE(MessageBoxTexts(recorder), told);
        QVERIFY(again.Save());
        QCOMPARE(ReadFile(Path("p.mtp")), saved);
    }

    void secondCellOfOneNameGetsAFreeName() {
        // Names are compared as the tree's rename does, letter case aside; the jump reaches the
        // cell under its new name.
        const auto named = [](int number, const std::string& name) {
            return Cell(number, name,
                        {GraphBlock({Id(number, 1), 700, {"1"}, {}, 10, 10}),
                         GraphBlock({Id(number, 2), 104, {"1"}, {Id(number, 1)}, 110, 10})});
        };
        const TLines jump =
            Cell(3, "Sprung", {GraphBlock({Id(3, 1), 1000, {"Zelle 2"}, {}, 10, 10})});
        platform::DialogRecorder recorder;
        TQuendalModel model;
        // "DOPPELT" clashes with "Doppelt" because letter case is ignored. Cell 2 gets its default
        // name, which the jump cell 3 already names, so the compile succeeds.
        QVERIFY(Load(model, ProjectOf({named(1, "Doppelt"), named(2, "DOPPELT"), jump})));
        QCOMPARE(MessageBoxTexts(recorder),
                 QStringList{QString::fromUtf8("Der Name der Programmzelle 2 ist schon vergeben; "
                                               "sie erhält den Namen \"Zelle 2\".")});
        QCOMPARE(model.FindCell(2)->Name, std::string("Zelle 2"));
        const QByteArray compiled = Compile(model.Engine);
        QVERIFY2(!compiled.startsWith("failed"), compiled.constData());
        QVERIFY(model.Save());
        SavedReopensQuietly(model);
    }

    void saveWithoutNameFails() {
        platform::DialogRecorder recorder;
        // The untitled model asks for a name, and the empty answer makes Save fail.
        recorder.QueueSaveName(QString());
        TQuendalModel model;
        QVERIFY(!model.Save());
    }

    void commentAndTableTextsSurviveUndo() {
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, SampleProject()));
        // Setting the comment to its own lines leaves the model unmodified.
        TLines comment = model.Comment;
        model.SetComment(comment);
        QVERIFY(!model.Modified());
        // An edit with undo, then the comment text without: undoing the edit keeps Modified.
        model.AddUndoAction(std::make_unique<DoneAction>(), false);
        comment.push_back("neu");
        model.SetComment(comment);
        QVERIFY(model.Modified());
        QVERIFY(model.ModifiedBeyondUndo());
        model.Undo();
        QVERIFY(!model.CanUndo());
        QVERIFY(model.Modified());

        TQuendalModel other;
        QVERIFY(Load(other, SampleProject()));
        TConversionTable* table = other.FindTable(1);
        // Setting a table to its own lines returns false and changes nothing. New lines return
        // true and mark the model modified beyond undo.
        QVERIFY(!other.SetTableData(table, *table->Lines));
        QVERIFY(!other.Modified());
        QVERIFY(other.SetTableData(table, TLines{"1;1"}));
        QVERIFY(other.Modified() && other.ModifiedBeyondUndo());
        TLines back;
        QVERIFY(other.GetTableData(table, back));
        QCOMPARE(back, TLines{"1;1"});

        // A table of another project is refused with its box.
        recorder.Clear();
        // A table pointer from the other model is refused by both calls, and each shows its own
        // box.
        QVERIFY(!other.GetTableData(model.FindTable(1), back));
        QVERIFY(!other.SetTableData(model.FindTable(1), back));
        QCOMPARE(MessageBoxTexts(recorder), (QStringList{"GetTableData...", "SetTableData..."}));
    }

    void currentItemNotifiesBeforeAndAfter() {
        TQuendalModel model;
        NotificationRecorder view;
        view.SetModel(&model);
        // Setting the current item sends the same notification twice, with data 0 and then 1. The
        // view is detached at the end.
        model.SetCurrentItem(Id(2, 4));
        QCOMPARE(model.CurrentItem, Id(2, 4));
        QCOMPARE(view.events, (std::vector<std::pair<int, NotifyData>>{{2050, 0}, {2050, 1}}));
        view.SetModel(nullptr);
    }

    void desktopPart() {
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, SampleProject(), "d.mtp"));
        model.AddBreakpoint(5);
        model.AddBreakpoint(2);
        model.Watches.push_back(TWatchEntry::CreateForBlock(model.Engine, Id(2, 1)));
        QCOMPARE(model.GetWatch(0)->Name, std::string("WORD[3]"));
        // Breakpoints, a watch and the file name are written to the desktop part and restored into
        // a fresh model.
        TDesktopWriter writer;
        model.SaveDesktop(writer);

        TDesktopReader reader(writer.Data());
        TQuendalModel restored;
        QVERIFY(restored.LoadDesktop(reader));
        QCOMPARE(restored.FileName(), Path("d.mtp"));
        QCOMPARE(restored.CellCount(), 2);
        QCOMPARE(restored.BreakpointCount, 2);
        QVERIFY(restored.HasBreakpoint(5) && restored.HasBreakpoint(2));
        QCOMPARE(restored.WatchCount(), 1);
        QCOMPARE(restored.GetWatch(0)->Name, std::string("WORD[3]"));
        QCOMPARE(restored.GetWatch(0)->Code, model.GetWatch(0)->Code);
        // The reader ends exactly where the writer stopped, so loading consumes all that saving
        // wrote.
        QVERIFY(reader.AtEnd());
    }

    void desktopKeepsAtMostFiftyBreakpoints() {
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, SampleProject(), "d.mtp"));
        // A desktop part written by hand: path, 60 breakpoints and a final 0.
        TDesktopWriter writer;
        writer.WriteString(Path("d.mtp"));
        writer.WriteInteger(60);
        for (int i = 1; i <= 60; ++i)
            writer.WriteInteger(i);
        writer.WriteInteger(0);
        TDesktopReader reader(writer.Data());
        QVERIFY(model.LoadDesktop(reader));
        // Only the first 50 breakpoints are kept. The reader still reaches the end, so the other
        // ten are read and dropped, keeping the stream in step.
        QCOMPARE(model.BreakpointCount, 50);
        QVERIFY(model.HasBreakpoint(50) && !model.HasBreakpoint(51));
        QVERIFY(reader.AtEnd());
    }

    void desktopOfFailedOrUntitledProject() {
        platform::DialogRecorder recorder;
        TDesktopWriter writer;
        // The desktop names a file that does not exist, so loading fails with the not-found box.
        writer.WriteString(Path("weg.mtp"));
        writer.WriteInteger(0);
        writer.WriteInteger(0);
        TDesktopReader reader(writer.Data());
        TQuendalModel model;
        QVERIFY(!model.LoadDesktop(reader));
        QCOMPARE(MessageBoxTexts(recorder),
                 QStringList{QString("Datei %1 nicht gefunden").arg(Path("weg.mtp"))});

        TQuendalModel untitled;
        TDesktopWriter empty;
        // An untitled model writes only an empty name. Loading that gives a fresh project with the
        // two-line default comment.
        untitled.SaveDesktop(empty);
        TDesktopReader emptyReader(empty.Data());
        QCOMPARE(emptyReader.ReadString(), QString());
        QVERIFY(emptyReader.AtEnd());
        TDesktopReader again(empty.Data());
        TQuendalModel fresh;
        QVERIFY(fresh.LoadDesktop(again));
        QCOMPARE(fresh.Comment.size(), size_t(2));
    }

    void printLayout() {
        const QSize page(500, 300);
        // 100 high: at 0; 150 high: 20 space, line, 20 space... fits at 140 (ends at 290).
        auto placed = LayoutPrintPages({{400, 100}, {600, 150}, {300, 100}, {200, 900}}, page);
        QCOMPARE(placed.size(), size_t(4));
        QCOMPARE(placed[0].Page, 0);
        QCOMPARE(placed[0].Y, 0);
        QVERIFY(!placed[0].SeparatorAbove);
        QCOMPARE(placed[1].Page, 0);
        QCOMPARE(placed[1].Y, 140);
        QVERIFY(placed[1].SeparatorAbove);
        QCOMPARE(placed[1].Width, 500); // cut to the page
        // Would end at 310 + 100 > 300: a new page.
        QCOMPARE(placed[2].Page, 1);
        QCOMPARE(placed[2].Y, 0);
        QVERIFY(!placed[2].SeparatorAbove);
        // Taller than the page: cut, on a page of its own.
        QCOMPARE(placed[3].Page, 2);
        QCOMPARE(placed[3].Height, 300);
        // No placed item reaches past the page's bottom edge.
        for (const TPrintPlacement& p : placed)
            QVERIFY(p.Y + p.Height <= page.height());
        // Exactly fitting: 100 + 20 + 20 + 160 = 300.
        auto exact = LayoutPrintPages({{100, 100}, {100, 160}}, page);
        QCOMPARE(exact[1].Page, 0);
        QCOMPARE(exact[1].Y, 140);
    }

    void printToPdf() {
        platform::DialogRecorder recorder;
        TQuendalModel model;
        QVERIFY(Load(model, SampleProject()));
        const QString pdf = Path("druck.pdf");
        QString docName;
        // The static print hook replaces the dialog, sending output to a PDF file. It must be
        // reset at the end, since it outlives this model.
        TQuendalModel::PrintDialog = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        model.PrintProgram(5);
        const QByteArray one = ReadFile(pdf);
        QVERIFY(one.startsWith("%PDF"));
        // Page objects are counted by "/Type /Page" followed by a line end, so "/Type /Pages" is
        // not counted. One cell prints on one page.
        QCOMPARE(one.count("/Type /Page\n") + one.count("/Type /Page\r"), 1);
        QFile::remove(pdf);
        // Number 0 also prints a PDF.
        model.PrintProgram(0);
        QVERIFY(ReadFile(pdf).startsWith("%PDF"));

        // Cancelled: nothing printed.
        QFile::remove(pdf);
        // A hook returning false cancels printing, and no file is written.
        TQuendalModel::PrintDialog = [](QPrinter&) { return false; };
        model.PrintProgram(0);
        QVERIFY(!QFile::exists(pdf));
        TQuendalModel::PrintDialog = nullptr;
        QCOMPARE(MessageBoxTexts(recorder), QStringList());
    }
};

// Runs the test object under Qt Test's main, with a QApplication.
QTEST_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
