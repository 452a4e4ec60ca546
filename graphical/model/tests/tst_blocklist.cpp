// The program cell: identifiers, placement, cell text, copies and print-out.
#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include "engine/include/quendal32.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/blocklist.h"
#include "graphical/model/graphblock.h"
#include "graphical/tests/projectfixture.h"
#include "platform/qt/dialogs.h"

namespace {

// Block type code of the first function block in SampleCell; tests insert blocks of this type and
// compare widths against its catalogue bitmap.
constexpr int ConstValue = 700;
// Type code matching the TYPE=104 line of the second function block in SampleCell.
constexpr int DaPort = 104;

// Packs the cell number into the upper 16 bits and the local number into the lower 16. For
// example, Id(1, 3) = 65536 + 3 = 65539, which is the comment's ID line in SampleCell, and Id(2,
// 2) = 131074. A local number of 65536 or more would spill into the cell part.
int32_t Id(int cell, int local) {
    return (cell << 16) | local;
}

// Appends a graph block straight to the list, with its identifier built from the cell's own
// number, bypassing placement and free-number search. Tests can then set exact layouts and
// numbering. The list takes ownership through the moved unique_ptr.
void AddPlain(TBlockList& cell, int local, TRect rect = {0, 0, 60, 20}) {
    auto block = std::make_unique<TGraphBlock>(Id(cell.CellNumber, local), nullptr);
    block->Rect = rect;
    cell.Add(std::move(block));
}

// Collects the texts of the message boxes the recorder has captured, in the order they came, so a
// test can compare the whole sequence of messages in one QCOMPARE.
QStringList BoxTexts(const platform::DialogRecorder& recorder) {
    QStringList texts;
    for (const auto& box : recorder.Boxes())
        texts << box.text;
    return texts;
}

// A cell of two function blocks joined by a wire and a comment, as a file holds it.
const TLines SampleCell = {"ID=1",
                           "NAME=Haupt=Zelle",
                           "",
                           "#BLOCK_START",
                           "GraphBlock",
                           "ID=65537",
                           "5,5,65,45",
                           "TYPE=700",
                           "#DLLDATA_START",
                           "42",
                           "#DLLDATA_END",
                           "#BLOCK_END",
                           "",
                           "#BLOCK_START",
                           "GraphBlock",
                           "ID=65538",
                           "105,5,165,45",
                           "IN00=65537,1:65,25,105,25",
                           "TYPE=104",
                           "#DLLDATA_START",
                           "2",
                           "#DLLDATA_END",
                           "#BLOCK_END",
                           "",
                           "#BLOCK_START",
                           "TextBlock",
                           "ID=65539",
                           "5,100,61,113",
                           "\x1B#CELL_END",
                           "Font=MS Sans Serif,8,0,0,0,0,0",
                           "#BLOCK_END",
                           ""};

// The cell text as saved after reading the given one.
TLines SavedAfterLoad(EngineHandle engine, const TLines& text, bool& read) {
    // Reads into a fresh cell 1 and saves it even when the read fails, so tests can check what
    // survives a damaged text. The read result goes out through the reference.
    TBlockList cell(1, engine);
    // The last argument 0 keeps the number from the ID= line; headerVariants shows that a nonzero
    // value overrides it.
    read = cell.LoadFromLines(true, text, 0);
    TLines saved;
    cell.SaveToLines(true, saved);
    return saved;
}

} // namespace

// One engine is shared by every test; pages 1 to 3 are created once. Tests that need page 1 empty
// of blocks pushed earlier clear it themselves before reading.
class TestBlockList : public QObject {
    Q_OBJECT

    EngineHandle engine_ = nullptr;

    // The sample cell as saved: the catalogue and the font fix the blocks' sizes.
    TLines WholeSaved() {
        // Tests compare against this text rather than SampleCell, because the saved rectangles of
        // the function blocks and the comment differ from the ones written in the sample.
        bool read = false;
        return SavedAfterLoad(engine_, SampleCell, read);
    }

    // The sample cell with one line replaced, read into an empty engine page; empty when the
    // read fails.
    TLines LoadSampleWith(TBlockList& cell, size_t line, const std::string& replacement) {
        // Indices refer to SampleCell: 7 is block 1's TYPE line and 17 is block 2's wire line.
        TLines text = SampleCell;
        text[line] = replacement;
        // Clears page 1 so that blocks pushed by earlier tests do not collide with the identifiers
        // read here.
        MoltraneClearPage(engine_, 1);
        // Returns the edited text so the caller can compare the saved result with it.
        return cell.LoadFromLines(true, text, 0) ? text : TLines();
    }

private slots:
    void initTestCase() {
        // The catalogue must be loaded before any cell is read, since block sizes and bitmaps come
        // from it.
        QVERIFY(LoadBlockCatalogue());
        engine_ = MoltraneCreate();
        // Each page add returns 1 on success. Page 2 must exist for the renumbering test; page 9
        // is left out so that InsertGraphBlock can be seen to fail there.
        for (int page = 1; page <= 3; ++page)
            QCOMPARE(MoltraneAddPage(engine_, page, 0), 1);
    }
    void cleanupTestCase() {
        // Tears down in the reverse order of initTestCase: engine first, then the catalogue.
        MoltraneDestroy(engine_);
        FreeBlockCatalogue();
    }
    // Resets the shared display settings before each test, because groupMovesCarryTheirWires turns
    // grid alignment off.
    void init() { CellDisplay() = TCellDisplay(); }

    void newCellIsNamedAfterItsNumber() {
        // A new cell takes the name "Zelle " followed by its number. Saving with the header writes
        // the ID line, the NAME line and one empty line even when the cell holds no blocks.
        TBlockList cell(7, engine_);
        QCOMPARE(cell.Name, std::string("Zelle 7"));
        TLines lines;
        QVERIFY(cell.SaveToLines(true, lines));
        QCOMPARE(lines, (TLines{"ID=7", "NAME=Zelle 7", ""}));
    }

    void freeIdentifiers() {
        TBlockList cell(1, engine_);
        AddPlain(cell, 1);
        AddPlain(cell, 2);
        AddPlain(cell, 4);
        // Locals 1, 2 and 4 are taken, so the lowest free number, 3, comes back.
        QCOMPARE(cell.NewBlockId(), Id(1, 3));
        // Lookup compares only the local part: Id(9, 4) finds the block with local 4, which is at
        // index 2.
        QVERIFY(cell.FindBlock(Id(9, 4)) == cell.Get(2));

        TBlockList runs(1, engine_);
        AddPlain(runs, 1);
        AddPlain(runs, 3);
        // With 1 and 3 taken, a request of 2 cannot start at the lone free number 2 and starts at
        // 4 instead. A request of 0 gets the first free number, 2.
        QCOMPARE(runs.FindFreeIdRun(2), Id(1, 4));
        QCOMPARE(runs.FindFreeIdRun(0), Id(1, 2));

        // The last numbers of a cell never run into the next one.
        TBlockList high(1, engine_);
        AddPlain(high, 65530);
        // Zero means no run fits. With 65530 taken, a request of 65528 still starts at number 1;
        // 65529 and above find no place.
        QCOMPARE(high.FindFreeIdRun(65528), Id(1, 1));
        QCOMPARE(high.FindFreeIdRun(65529), 0);
        QCOMPARE(high.FindFreeIdRun(65534), 0);
    }

    void fullCellRefusesMoreBlocks() {
        TBlockList cell(2, engine_);
        // Fills locals 1 to 65534, which this test treats as every number a cell can hand out.
        // Adding that many blocks makes this test slow.
        for (int local = 1; local <= 65534; ++local)
            AddPlain(cell, local);
        platform::DialogRecorder recorder;
        // When no number is free, NewBlockId returns 0 and raises exactly one message box.
        QCOMPARE(cell.NewBlockId(), 0);
        QCOMPARE(BoxTexts(recorder),
                 QStringList{QString::fromUtf8("Einfügen nicht möglich:\r\nZu viele Blöcke in "
                                               "dieser Programmzelle!")});
        // Insertion relies on a free number, so the comment is refused and the count stays at
        // 65534.
        QVERIFY(cell.InsertCommentBlock({0, 0, 500, 500}) == nullptr);
        QCOMPARE(cell.Count(), 65534);
        QCOMPARE(cell.FindFreeIdRun(1), 0);
    }

    void placementFindsAFreeSpot() {
        TBlockList cell(1, engine_);
        AddPlain(cell, 1, {5, 5, 65, 25});
        AddPlain(cell, 2, {65, 5, 125, 25});
        AddPlain(cell, 3, {0, 0, 60, 20});
        // PlaceBlock takes a list index, not an identifier. Index 2 is the third block. Lefts 5 to
        // 65 and 65 to 125 are occupied, so the first free spot in the row of top 5 is 125 to 185.
        cell.PlaceBlock(2, {0, 0, 500, 500});
        QCOMPARE(cell.Get(2)->Rect, (TRect{125, 5, 185, 25}));

        // Wraps when Left + 10 passes the area's right edge; the new row is one block lower.
        AddPlain(cell, 4, {0, 0, 60, 20});
        // The row at top 5 is now occupied up to 185. The next left would be 185, and 185 + 10
        // exceeds the area width of 190, so placement moves to top 5 + 20 = 25 at left 5.
        cell.PlaceBlock(3, {0, 0, 190, 500});
        QCOMPARE(cell.Get(3)->Rect, (TRect{5, 25, 65, 45}));

        // An area narrower than a block still ends.
        AddPlain(cell, 5, {0, 0, 60, 20});
        // A 3-pixel-wide area cannot hold a 60-pixel block. Placement still ends at left 5 and
        // overlaps neither block 0 nor block 3.
        cell.PlaceBlock(4, {0, 0, 3, 500});
        QCOMPARE(cell.Get(4)->Rect.Left, 5);
        QVERIFY(!RectsIntersect(cell.Get(4)->Rect, cell.Get(0)->Rect));
        QVERIFY(!RectsIntersect(cell.Get(4)->Rect, cell.Get(3)->Rect));

        // An index beyond the list changes nothing.
        cell.PlaceBlock(99, {0, 0, 100, 100}); // ignored
    }

    void cellTextRoundTrips() {
        TBlockList cell(1, engine_);
        QVERIFY(cell.LoadFromLines(true, SampleCell, 0));
        // Only the first '=' splits the NAME line, so the name keeps its own '='.
        QCOMPARE(cell.Name, std::string("Haupt=Zelle"));
        QCOMPARE(cell.Count(), 3);
        // The escape character in front of the comment text is dropped on reading and written back
        // on saving, since the saved text equals the sample at that line.
        QCOMPARE(static_cast<TTextBlock*>(cell.Get(2))->Text, std::string("#CELL_END"));
        TLines saved;
        QVERIFY(cell.SaveToLines(true, saved));
        // The catalogue fixes the function blocks' sizes; everything else is byte for byte.
        auto expected = SampleCell;
        for (int i : {0, 1}) {
            const TRect& r = cell.Get(i)->Rect;
            // Indices 6 and 16 are the rectangle lines of the two function blocks; their saved
            // sizes come from the catalogue, so the expectation takes them from the cell.
            expected[i == 0 ? 6 : 16] = std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
                                        std::to_string(r.Right) + "," + std::to_string(r.Bottom);
        }
        // The comment keeps its left and top of 5,100; its right and bottom are computed on
        // reading and replace 61,113.
        expected[27] = "5,100," + std::to_string(cell.Get(2)->Rect.Right) + "," +
                       std::to_string(cell.Get(2)->Rect.Bottom);
        QCOMPARE(saved, expected);
        // JoinLines ends each line with CRLF: "ID=1\r\n" is 6 characters and
        // "NAME=Haupt=Zelle\r\n" is 18, 24 in all.
        QCOMPARE(JoinLines(saved).substr(0, 24), std::string("ID=1\r\nNAME=Haupt=Zelle\r\n"));

        // Selected blocks: the block part alone, in cell order.
        TLines selected;
        // The blocks are passed as comment then block 1, yet the output starts with the graph
        // block, because the list order decides. No header lines are written.
        QVERIFY(cell.SaveSelectedToLines({cell.Get(2), cell.Get(0)}, selected));
        QCOMPARE(selected.front(), std::string("#BLOCK_START"));
        QCOMPARE(selected[1], std::string("GraphBlock"));
        TBlockList pasted(3, engine_);
        // Reading without a header into cell 3 moves the identifiers there: block 1 becomes Id(3,
        // 1) = 196609. The comment, second in cell order, reports kind code 1.
        QVERIFY(pasted.LoadFromLines(false, selected, 3));
        QCOMPARE(pasted.Count(), 2);
        QCOMPARE(pasted.Get(0)->ID, Id(3, 1));
        QCOMPARE(pasted.Get(1)->KindCode(), 1);
    }

    void headerVariants() {
        TBlockList cell(4, engine_);
        // Without an ID line the cell keeps the number it was built with, 4.
        QVERIFY(cell.LoadFromLines(true, {"NAME=Ohne Nummer", ""}, 0));
        QCOMPARE(cell.CellNumber, uint16_t(4));
        QCOMPARE(cell.Name, std::string("Ohne Nummer"));
        QVERIFY(cell.LoadFromLines(true, {"ID=9", "NAME=x"}, 0));
        QCOMPARE(cell.CellNumber, uint16_t(9));
        // A nonzero last argument overrides the header's ID line.
        QVERIFY(cell.LoadFromLines(true, {"ID=9", "NAME=x"}, 2));
        QCOMPARE(cell.CellNumber, uint16_t(2));
        // A header without a NAME line fails, as does an empty text.
        QVERIFY(!cell.LoadFromLines(true, {"ID=9", "TITEL=x"}, 0));
        QVERIFY(!cell.LoadFromLines(true, {}, 0));
    }

    void brokenCellTexts() {
        platform::DialogRecorder recorder;
        TBlockList cell(1, engine_);
        // Each of the three texts fails with one message and adds no block: a wrong start marker,
        // an unknown class name, and an ID line without the ID= form.
        QVERIFY(!cell.LoadFromLines(false, {"#BLOCK_BEGIN"}, 0));
        QVERIFY(!cell.LoadFromLines(false, {"#BLOCK_START", "Kasten", "ID=65537"}, 0));
        QVERIFY(!cell.LoadFromLines(false, {"#BLOCK_START", "TextBlock", "Nummer=1"}, 0));
        QCOMPARE(BoxTexts(recorder),
                 (QStringList{QStringLiteral("Falscher Blockbeginn in Zeile:\r#BLOCK_BEGIN"),
                              QStringLiteral("Unbekannter Blocktyp Kasten!"),
                              QString::fromUtf8("Ungültige Block-ID: Nummer=1!")}));
        QCOMPARE(cell.Count(), 0);

        // A missing end marker fails without a message; the block read stays.
        recorder.Clear();
        TLines text(SampleCell.begin() + 3, SampleCell.begin() + 11);
        QVERIFY(!cell.LoadFromLines(false, text, 0));
        // The block read before the text ran out stays in the cell, so later reads use a fresh
        // cell.
        QCOMPARE(cell.Count(), 1);
        QVERIFY(recorder.Boxes().empty());

        // A comment without its font line keeps the default font and fails the cell's read;
        // the blocks behind it are read all the same.
        text = TLines(SampleCell.begin() + 3, SampleCell.end());
        text.erase(text.begin() + 26);
        text.insert(text.end(), {"#BLOCK_START", "GraphBlock", "ID=65540", "205,5,265,45",
                                 "TYPE=700", "#BLOCK_END"});
        TBlockList other(1, engine_);
        QVERIFY(!other.LoadFromLines(false, text, 0));
        // All four blocks are present: the two function blocks, the comment and the appended
        // block.
        QCOMPARE(other.Count(), 4);
        QCOMPARE(other.Get(3)->ID, Id(1, 4));
        QVERIFY(recorder.Boxes().empty());
    }

    void refusedBlockSectionsKeepTheBlocksBehind() {
        platform::DialogRecorder recorder;
        const TLines whole = WholeSaved();
        // The first block has lost its start marker, the second names an unknown class.
        TLines text = SampleCell;
        text[14] = "Kasten";
        text.erase(text.begin() + 3);
        bool read = true;
        const TLines saved = SavedAfterLoad(engine_, text, read);
        QVERIFY(!read);
        QCOMPARE(TLines(saved.begin() + 3, saved.end()), TLines(whole.begin() + 24, whole.end()));
    }

    void headerWithoutItsNameLineKeepsTheBlocks() {
        platform::DialogRecorder recorder;
        const TLines whole = WholeSaved();
        // A copy of the number line is passed over and told.
        for (const TLines& header : {TLines{"ID=1"}, TLines{"ID=1", "ID=1", "NAME=Haupt=Zelle"}}) {
            TLines text = header;
            text.insert(text.end(), SampleCell.begin() + 2, SampleCell.end());
            bool read = true;
            const TLines saved = SavedAfterLoad(engine_, text, read);
            // Only the three-line header reads as a success, where the repeated ID line is skipped
            // with a message. The single ID line has no NAME line after it, so the read fails, but
            // the blocks are kept either way.
            QCOMPARE(read, header.size() > 1);
            QCOMPARE(TLines(saved.begin() + 3, saved.end()),
                     TLines(whole.begin() + 3, whole.end()));
        }
    }

    void parameterTextWithoutItsEndStopsAtItsBlock() {
        platform::DialogRecorder recorder;
        TLines text = SampleCell;
        // Removes block 1's #DLLDATA_END line. The parameter text then ends at the #BLOCK_END
        // line, and the save matches the full one, so nothing after it is lost.
        text.erase(text.begin() + 10);
        bool read = true;
        QCOMPARE(SavedAfterLoad(engine_, text, read), WholeSaved());
    }

    void blockStartAlwaysStartsABlock() {
        // A block cut off behind its number line: the intact block behind it is read.
        const TLines text = {"#BLOCK_START",   "GraphBlock", "ID=65540",      "#BLOCK_START",
                             "GraphBlock",     "ID=65541",   "315,15,375,55", "TYPE=700",
                             "#DLLDATA_START", "4715",       "#DLLDATA_END",  "#BLOCK_END"};
        platform::DialogRecorder recorder;
        // Page 1 is cleared so that Id(1, 5) is not already held by the engine.
        MoltraneClearPage(engine_, 1);
        TBlockList cell(1, engine_);
        // The first block stops at its ID line, and the next #BLOCK_START opens a new block. The
        // read fails overall, but Id(1, 5) = 65541 is read in full.
        QVERIFY(!cell.LoadFromLines(false, text, 0));
        const auto* intact = static_cast<const TGraphBlock*>(cell.FindBlock(Id(1, 5)));
        QVERIFY(intact != nullptr);
        QCOMPARE(intact->Rect.Left, 315);
        QCOMPARE(intact->ParamText, std::string("4715"));
    }

    void blockWithoutItsNumberLineGetsAFreeOne() {
        platform::DialogRecorder recorder;
        TLines text = SampleCell;
        // Index 15 is the ID line of block 2; the comment section after it still says 65539.
        text.erase(text.begin() + 15); // block 2's "ID=65538"
        MoltraneClearPage(engine_, 1);
        TBlockList cell(1, engine_);
        // The read still succeeds. The block takes the lowest free local, 2, because block 1
        // already holds 1, and it saves back as ID=65538, exactly like the full save.
        QVERIFY(cell.LoadFromLines(true, text, 0));
        QCOMPARE(BoxTexts(recorder), QStringList{QString::fromUtf8(
                                         "Fehlende Block-ID! Der Block erhält die Nummer 2 in "
                                         "Zelle 1.")});
        TLines saved;
        cell.SaveToLines(true, saved);
        QCOMPARE(saved, WholeSaved());
    }

    void linesAreReadByWhatTheyAre() {
        platform::DialogRecorder recorder;
        // Block 2 without its rectangle: the wire line stays a wire, the block goes below.
        TLines text = SampleCell;
        // Index 16 is block 2's rectangle. The wire line that moves into its place is not taken as
        // a rectangle.
        text.erase(text.begin() + 16);
        MoltraneClearPage(engine_, 1);
        TBlockList cell(1, engine_);
        QVERIFY(cell.LoadFromLines(true, text, 0));
        QCOMPARE(BoxTexts(recorder), QStringList{QString::fromUtf8(
                                         "Block 2 in Zelle 1 hatte keine Koordinaten und wurde "
                                         "neu platziert!")});
        const TBlock* placed = cell.FindBlock(Id(1, 2));
        // The block without coordinates is placed below the lowest block, which is the comment at
        // index 2.
        QVERIFY(placed->Rect.Top > cell.Get(2)->Rect.Bottom);
        // The wire keeps its source, block 1, even though its block was re-placed.
        QCOMPARE(placed->GetInput(0)->SourceId, Id(1, 1));
        // The comment's rectangle and text swapped, block 1's type line doubled: each line is
        // taken for what it is, the second copy is not taken.
        recorder.Clear();
        text = SampleCell;
        // Swapping first and inserting afterwards moves the swapped lines to 28 and 29, but keeps
        // them inside the comment's section.
        std::swap(text[27], text[28]);
        text.insert(text.begin() + 7, "TYPE=700");
        bool read = false;
        // The lines are recognised by their form: the save matches the full one, and the second
        // TYPE line only raises a message.
        QCOMPARE(SavedAfterLoad(engine_, text, read), WholeSaved());
        QVERIFY(read);
        QCOMPARE(BoxTexts(recorder), QStringList{QString::fromUtf8(
                                         "Block 1 in Zelle 1: überzähliges TYPE=700 übergangen!")});
        // A comment whose text reads as the line before it keeps it.
        for (const size_t copied : {27, 29}) {
            recorder.Clear();
            text = SampleCell;
            text[28] = text[copied];
            TBlockList cell(1, engine_);
            QVERIFY(cell.LoadFromLines(true, text, 0));
            QCOMPARE(static_cast<const TTextBlock*>(cell.Get(2))->Text, text[copied]);
            QVERIFY(recorder.Boxes().empty());
        }
    }

    void wireOfADamagedKindSavesAsRead() {
        TLines text = SampleCell;
        // Kind 255 in the wire line is saved back exactly as read; the load result is not checked
        // here.
        text[17] = "IN00=65537,255:65,25,105,25";
        bool read = false;
        QCOMPARE(SavedAfterLoad(engine_, text, read)[17], text[17]);
    }

    void wireOfAWrongKindTakesTheEnginesKind() {
        platform::DialogRecorder recorder;
        TBlockList cell(1, engine_);
        // Reading accepts kind 3 without complaint.
        QVERIFY(!LoadSampleWith(cell, 17, "IN00=65537,3:65,25,105,25").empty());
        // The first push reports the failed connection in one message.
        QVERIFY(!cell.PushToEngine());
        QCOMPARE(BoxTexts(recorder),
                 QStringList{QStringLiteral("Fehler bei MoltraneConnectBlocks!")});
        recorder.Clear();
        // By the second push the wire carries kind 1 and the push goes through without a message.
        QVERIFY(cell.PushToEngine());
        QVERIFY(recorder.Boxes().empty());
        QCOMPARE(int(cell.FindBlock(Id(1, 2))->GetInput(0)->Kind), 1);
    }

    void unknownBlockTypeIsKeptOutsideTheEngine() {
        platform::DialogRecorder recorder;
        TBlockList cell(1, engine_);
        const TLines text = LoadSampleWith(cell, 7, "TYPE=505");
        QVERIFY(!text.empty());
        QCOMPARE(BoxTexts(recorder), QStringList{QStringLiteral("Unbekannter Blocktyp 505!")});
        // Kept as read, with the wire that comes from it.
        QCOMPARE(cell.Count(), 3);
        auto* unknown = static_cast<TGraphBlock*>(cell.FindBlock(Id(1, 1)));
        // A block of an unknown type has no bitmap but stays in the list.
        QVERIFY(unknown != nullptr && unknown->Bitmap() == nullptr);
        QVERIFY(cell.FindBlock(Id(1, 2))->GetInput(0) != nullptr);

        // The push leaves it and its wire out of the engine, quietly; the others go in.
        recorder.Clear();
        // The push returns false without a message. Only the unknown block stays out of the
        // engine; block 2 goes in with its parameter "2", and the cell still holds block 2's wire
        // from the unknown block.
        QVERIFY(!cell.PushToEngine());
        QVERIFY(recorder.Boxes().empty());
        QVERIFY(!unknown->InEngine);
        QVERIFY(MoltraneGetBlockParam(engine_, Id(1, 1)) == nullptr);
        QCOMPARE(QByteArray(MoltraneGetBlockParam(engine_, Id(1, 2))), QByteArray("2"));
        QVERIFY(cell.FindBlock(Id(1, 2))->GetInput(0) != nullptr);

        // Drawn as the yellow box with its parameter text, saved back unchanged.
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // The painter is closed by the scope before the image is read.
            unknown->Draw(painter);
        }
        // Point 9,9 lies inside the block's rectangle, which starts at 5,5.
        QCOMPARE(image.pixelColor(9, 9), QColor(Qt::yellow));
        TLines saved;
        QVERIFY(cell.SaveToLines(true, saved));
        // The first 24 lines cover the header and both function block sections, so the unknown
        // type and its parameter text save back unchanged.
        QCOMPARE(TLines(saved.begin(), saved.begin() + 24),
                 TLines(text.begin(), text.begin() + 24));

        // Deleted and re-inserted from its text, it stays the same way.
        QVERIFY(cell.DeleteBlock(Id(1, 1)));
        TRect extent;
        QVERIFY(
            cell.InsertBlockFromLines({"GraphBlock", "ID=65537", "5,5,65,45", "TYPE=505"}, extent));
        QVERIFY(recorder.Boxes().empty());
        QCOMPARE(cell.Count(), 3);
    }

    void blockWithoutTypeIsKeptAndSavedWithoutOne() {
        platform::DialogRecorder recorder;
        TLines text = SampleCell;
        // Index 18 is block 2's TYPE line; the read still succeeds, with one message.
        text.erase(text.begin() + 18); // block 2's "TYPE=104"
        MoltraneClearPage(engine_, 1);
        TBlockList cell(1, engine_);
        QVERIFY(cell.LoadFromLines(true, text, 0));
        QCOMPARE(BoxTexts(recorder),
                 QStringList{QStringLiteral("Block 2 in Zelle 1 hat keinen Blocktyp!")});
        QCOMPARE(cell.Count(), 3);
        auto* untyped = static_cast<TGraphBlock*>(cell.Get(1));
        // The block keeps its parameter text and its input wire, but the push leaves it outside
        // the engine.
        QCOMPARE(untyped->ParamText, std::string("2"));
        QVERIFY(untyped->GetInput(0) != nullptr);
        QVERIFY(!cell.PushToEngine());
        QVERIFY(!untyped->InEngine);
        TLines saved;
        cell.SaveToLines(true, saved);
        QCOMPARE(TLines(saved.begin() + 13, saved.begin() + 23),
                 TLines(text.begin() + 13, text.begin() + 23));

        // Cut off behind its rectangle.
        recorder.Clear();
        TBlockList cut(1, engine_);
        QVERIFY(!cut.LoadFromLines(false, TLines(text.begin() + 3, text.begin() + 7), 0));
        QCOMPARE(cut.Count(), 1);
        QCOMPARE(BoxTexts(recorder),
                 QStringList{QStringLiteral("Block 1 in Zelle 1 hat keinen Blocktyp!")});
    }

    void blockOutOfTheCellsRangeIsKeptBelowTheOthers() {
        platform::DialogRecorder recorder;
        TLines text = SampleCell;
        // A bottom of 9999999 lies outside the cell's range, so the block is moved.
        text[6] = "5,5,65,9999999";
        TBlockList cell(1, engine_);
        QVERIFY(cell.LoadFromLines(true, text, 0));
        QCOMPARE(BoxTexts(recorder), QStringList{QString::fromUtf8(
                                         "Block 1 in Zelle 1 lag außerhalb der Zelle und wurde "
                                         "neu platziert!")});
        QCOMPARE(cell.Count(), 3);
        const TBlock* kept = cell.Get(0);
        QCOMPARE(kept->ID, Id(1, 1));
        // Its own size, on the grid, below the lowest block; the wire from it starts on it.
        QCOMPARE(kept->Rect.Top, SnapToGridUp(cell.Get(2)->Rect.Bottom + 20));
        QCOMPARE(kept->Rect.Left, 5);
        QCOMPARE(kept->Rect.Width(), GetBlockBitmap(ConstValue)->width());
        const TInputLine* wire = cell.Get(1)->GetInput(0);
        QVERIFY(wire != nullptr);
        // The wire start is recomputed from the block's new rectangle toward the wire's next
        // point.
        QCOMPARE(wire->Points[0], ConnectionPoint(kept->Rect, wire->Points[1]));

        // Saved in its new place, it reads back as it stands.
        TLines saved;
        cell.SaveToLines(true, saved);
        TBlockList again(1, engine_);
        QVERIFY(again.LoadFromLines(true, saved, 0));
        TLines resaved;
        again.SaveToLines(true, resaved);
        QCOMPARE(resaved, saved);
        // Only the first read raised a message; the saved text reads back unchanged and without
        // one.
        QCOMPARE(recorder.Boxes().size(), size_t(1));
    }

    void blockIdentifiersOutsideTheCellAreRenumbered() {
        // Page 2 exists: a block of cell 1 must not land in it.
        auto block = [](const std::string& id) {
            // Each section is a comment whose only varying line is its ID line.
            return TLines{"#BLOCK_START", "TextBlock", "ID=" + id,
                          "0,0,60,20",    "Notiz",     "Font=MS Sans Serif,8,0,0,0,0,0",
                          "#BLOCK_END",   ""};
        };
        TLines text = {"ID=1", "NAME=Haupt", ""};
        // By the Id packing: 65537 is Id(1, 1), 131074 is Id(2, 2), 65536 has local 0, 131071 has
        // local 65535, and 65538 is Id(1, 2).
        for (const char* id : {"65537", "131074", "65537", "65536", "131071", "65538"}) {
            const TLines lines = block(id);
            text.insert(text.end(), lines.begin(), lines.end());
        }
        // The last block is a value constant, so the push reaches the engine.
        text[text.size() - 7] = "GraphBlock";
        text[text.size() - 4] = "TYPE=700";
        text[text.size() - 3] = "#DLLDATA_START";
        text.insert(text.end() - 2, {"7", "#DLLDATA_END"});
        auto renumbered = [](std::initializer_list<std::pair<const char*, int>> ids, int cell) {
            QStringList texts;
            for (const auto& [id, local] : ids)
                texts << QString::fromUtf8("Ungültige Block-ID: ID=%1! Der Block erhält die "
                                           "Nummer %2 in Zelle %3.")
                             .arg(id)
                             .arg(local)
                             .arg(cell);
            return QStringList{fixture::CellBox(cell, texts)};
        };

        // Every block is kept; the valid numbers stay, the others take free ones behind them.
        platform::DialogRecorder recorder;
        TBlockList cell(1, engine_);
        // Only the first 65537 and the last block, 65538, hold valid numbers. The other four take
        // 3 to 6 in order, so the free numbers skip 2 even though its block comes last.
        QVERIFY(cell.LoadFromLines(true, text, 0));
        // All renumberings are reported together in one box per cell, built by fixture::CellBox.
        QCOMPARE(BoxTexts(recorder),
                 renumbered({{"131074", 3}, {"65537", 4}, {"65536", 5}, {"131071", 6}}, 1));
        QCOMPARE(cell.Count(), 6);
        const int32_t ids[] = {Id(1, 1), Id(1, 3), Id(1, 4), Id(1, 5), Id(1, 6), Id(1, 2)};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(cell.Get(i)->ID, ids[i]);
        QVERIFY(cell.PushToEngine());
        QCOMPARE(QByteArray(MoltraneGetBlockParam(engine_, Id(1, 2))), QByteArray("7"));
        // The block read as 131074 went to the engine under its new number, so nothing was pushed
        // onto page 2.
        QVERIFY(MoltraneGetBlockParam(engine_, Id(2, 2)) == nullptr);
        // The save holds them all, with numbers that read back without a message.
        TLines saved;
        cell.SaveToLines(true, saved);
        // Clearing removes the cell's blocks from the engine, so the next read does not collide
        // with them.
        cell.Clear();
        recorder.Clear();
        TBlockList again(1, engine_);
        QVERIFY(again.LoadFromLines(true, saved, 0));
        QCOMPARE(again.Count(), 6);
        QVERIFY(recorder.Boxes().empty());
        again.Clear();

        // Read into another cell, the identifiers move there first.
        TBlockList moved(2, engine_);
        QVERIFY(moved.LoadFromLines(true, text, 2));
        QCOMPARE(BoxTexts(recorder),
                 renumbered({{"131073", 3}, {"131072", 4}, {"196607", 5}, {"131074", 6}}, 2));
        QCOMPARE(moved.Count(), 6);
        QCOMPARE(moved.Get(1)->ID, Id(2, 2));
    }

    void wiresFollowARenumberedSourceWhereItsIdIsOne() {
        // Block 1 twice, a block of cell 2, and the wires that name them.
        TLines text = {"ID=1", "NAME=Haupt", ""};
        for (const TLines& block :
             {TLines{"#BLOCK_START", "GraphBlock", "ID=65537", "5,5,65,45", "TYPE=700",
                     "#DLLDATA_START", "1", "#DLLDATA_END", "#BLOCK_END"},
              TLines{"#BLOCK_START", "GraphBlock", "ID=65537", "5,55,65,95", "TYPE=700",
                     "#DLLDATA_START", "2", "#DLLDATA_END", "#BLOCK_END"},
              TLines{"#BLOCK_START", "GraphBlock", "ID=131075", "5,105,65,145", "TYPE=700",
                     "#DLLDATA_START", "3", "#DLLDATA_END", "#BLOCK_END"},
              TLines{"#BLOCK_START", "GraphBlock", "ID=65540", "105,5,165,45",
                     "IN00=65537,1:65,25,105,25", "IN01=131075,1:65,125,105,35",
                     "IN03=65599,1:65,25,105,25", "TYPE=200", "#BLOCK_END"}})
            text.insert(text.end(), block.begin(), block.end());
        platform::DialogRecorder recorder;
        MoltraneClearPage(engine_, 1);
        TBlockList cell(1, engine_);
        // The second 65537 is renumbered to 2 and 131075 to 3. IN03 names 65599 = Id(1, 63), which
        // no block holds.
        QVERIFY(cell.LoadFromLines(true, text, 0));
        // The wires dropped are told in one message.
        QCOMPARE(BoxTexts(recorder),
                 QStringList{fixture::CellBox(
                     1, {QString::fromUtf8("Ungültige Block-ID: ID=65537! Der Block erhält die "
                                           "Nummer 2 in Zelle 1."),
                         QString::fromUtf8("Ungültige Block-ID: ID=131075! Der Block erhält die "
                                           "Nummer 3 in Zelle 1."),
                         QString::fromUtf8("Block 4 in Zelle 1: ungültige Verbindung an Eingang "
                                           "00 entfernt!"),
                         QString::fromUtf8("Block 4 in Zelle 1: ungültige Verbindung an Eingang "
                                           "03 entfernt!")})});
        // Block 1 twice: its wire could come from either. The block of cell 2 is the only one
        // of its ID: its wire follows it.
        const TBlock* sum = cell.FindBlock(Id(1, 4));
        // The wire from 65537 is dropped, because two blocks carried that number.
        QVERIFY(sum->GetInput(0) == nullptr);
        // The wire from 131075 follows its block to its new number, Id(1, 3).
        QCOMPARE(sum->GetInput(1)->SourceId, Id(1, 3));
        QVERIFY(sum->GetInput(3) == nullptr);
        QVERIFY(cell.PushToEngine());
        // The engine holds it at input 1.
        QCOMPARE(QByteArray(MoltraneGetBlockInputMenuFlags(engine_, Id(1, 3), Id(1, 4))).left(2),
                 QByteArray(" *"));
        cell.Clear();
    }

    void blocksAreInsertedAndDeleted() {
        MoltraneClearPage(engine_, 1);
        TBlockList cell(1, engine_);
        // A new graph block takes the lowest free number and the parameter text "0".
        TBlock* first = cell.InsertGraphBlock(ConstValue, {0, 0, 500, 500});
        QVERIFY(first != nullptr);
        QCOMPARE(first->ID, Id(1, 1));
        QCOMPARE(static_cast<TGraphBlock*>(first)->ParamText, std::string("0"));
        TBlock* second = cell.InsertGraphBlock(ConstValue, {0, 0, 500, 500});
        QVERIFY(!RectsIntersect(first->Rect, second->Rect));
        // The engine refuses blocks of a page it does not have.
        TBlockList stray(9, engine_);
        // Cell 9 has no engine page, so the insert fails and nothing is added.
        QVERIFY(stray.InsertGraphBlock(ConstValue, {0, 0, 500, 500}) == nullptr);
        QCOMPARE(stray.Count(), 0);
        TBlock* comment = cell.InsertCommentBlock({0, 0, 500, 500});
        // Numbers 1 and 2 are taken by the graph blocks, so the comment takes 3.
        QCOMPARE(comment->ID, Id(1, 3));

        // Deleting a number of another cell throws, instead of returning false.
        QVERIFY_THROWS_EXCEPTION(EBlockError, cell.DeleteBlock(Id(2, 1)));
        QVERIFY(cell.DeleteBlock(Id(1, 1)));
        // A second delete of the same number returns false, and the engine no longer holds the
        // block.
        QVERIFY(!cell.DeleteBlock(Id(1, 1)));
        QVERIFY(MoltraneGetBlockParam(engine_, Id(1, 1)) == nullptr);
        QVERIFY(MoltraneGetBlockParam(engine_, Id(1, 2)) != nullptr);

        TRect extent;
        TLines text;
        // A block's own save starts with its class line, so text[1] is its ID line.
        cell.Get(0)->SaveToLines(text);
        // Inserting from lines whose number is already in the cell fails.
        QVERIFY(!cell.InsertBlockFromLines(text, extent)); // number in use
        text[1] = "ID=65541";
        QVERIFY(cell.InsertBlockFromLines(text, extent));
        // The new block goes to the end of the list, after the remaining graph block and the
        // comment, and the returned extent is its own.
        QCOMPARE(extent, cell.Get(2)->GetExtent());
        QVERIFY(MoltraneGetBlockParam(engine_, Id(1, 5)) != nullptr);
        cell.Clear();
        QCOMPARE(cell.Count(), 0);
        // Clear also takes the cell's blocks out of the engine.
        QVERIFY(MoltraneGetBlockParam(engine_, Id(1, 5)) == nullptr);
    }

    void copiedCellKeepsItsWiresInside() {
        TBlockList source(1, engine_);
        QVERIFY(source.LoadFromLines(true, SampleCell, 0));
        QVERIFY(source.PushToEngine());
        TBlockList copy(2, engine_);
        // Copying into cell 2 moves every identifier and wire source there, and gives the copy its
        // own wire objects.
        QVERIFY(copy.Assign(source));
        QCOMPARE(copy.Count(), 3);
        const TInputLine* wire = copy.Get(1)->GetInput(0);
        QCOMPARE(wire->SourceId, Id(2, 1));
        QCOMPARE(copy.Get(1)->ID, Id(2, 2));
        QVERIFY(copy.Get(1)->GetInput(0) != source.Get(1)->GetInput(0));
        // The engine holds the copy's own connection.
        QCOMPARE(QByteArray(MoltraneGetBlockInputMenuFlags(engine_, Id(2, 1), Id(2, 2))),
                 QByteArray("*"));
        QCOMPARE(QByteArray(MoltraneGetBlockParam(engine_, Id(2, 1))), QByteArray("42"));

        // A cell copied onto itself keeps its blocks.
        QVERIFY(copy.Assign(copy));
        QCOMPARE(copy.Count(), 3);
        QCOMPARE(copy.Get(1)->GetInput(0)->SourceId, Id(2, 1));
        QCOMPARE(QByteArray(MoltraneGetBlockParam(engine_, Id(2, 1))), QByteArray("42"));
    }

    void danglingInputsAreDropped() {
        TBlockList cell(1, engine_);
        QVERIFY(cell.LoadFromLines(true, SampleCell, 0));
        QVERIFY(cell.DeleteBlock(Id(1, 1)));
        // Deleting block 1 leaves block 2's input pointing at a missing source; DropDanglingInputs
        // removes it, and the input count drops to 0.
        cell.DropDanglingInputs();
        QCOMPARE(static_cast<TGraphBlock*>(cell.FindBlock(Id(1, 2)))->InputCount, 0);
    }

    void extentsAndMarks() {
        TBlockList cell(1, engine_);
        QVERIFY(cell.LoadFromLines(true, SampleCell, 0));
        // An unknown number yields an empty rectangle.
        QCOMPARE(cell.GetBlockExtent(Id(1, 9)), TRect{});
        const TRect wired = cell.GetBlockExtent(Id(1, 2));
        // Block 2's extent starts at 61, well left of its rectangle's left of 105, because it
        // takes in the input wire.
        QCOMPARE(wired.Left, 61);
        TRect all = cell.GetCellExtent();
        QCOMPARE(all.Left, 5);
        QCOMPARE(all.Bottom, cell.Get(2)->Rect.Bottom);

        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter canvas(&image);
        cell.MarkBlock(canvas, Id(2, 1)); // another cell
        cell.MarkBlock(canvas, Id(1, 9)); // no such block
        canvas.end();
        // Marking a number of another cell or a missing number draws nothing.
        QCOMPARE(image.pixel(5, 5), qRgb(255, 255, 255));
        canvas.begin(&image);
        cell.MarkBlock(canvas, Id(1, 1));
        canvas.end();
        const TRect& r = cell.Get(0)->Rect;
        // The mark is drawn in red 3 pixels outside the block's corners and also covers its
        // centre.
        QCOMPARE(image.pixel(r.Left - 3, r.Top - 3), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(r.Right + 3, r.Top - 3), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(r.Left + r.Width() / 2, r.Top + r.Height() / 2), qRgb(255, 0, 0));
    }

    void commentsArePrintedOnTop() {
        TBlockList cell(1, engine_);
        // The comment comes first in the list and overlaps the graph block's area; its font line
        // makes the text strongly red, which the loop below counts.
        TLines text = {"NAME=x",           "",
                       "#BLOCK_START",     "TextBlock",
                       "ID=65537",         "10,10,20,20",
                       "XXXXXXXXXXXXXXXX", "Font=MS Sans Serif,20,255,1,0,0,0",
                       "#BLOCK_END",       "#BLOCK_START",
                       "GraphBlock",       "ID=65538",
                       "0,0,60,20",        "TYPE=700",
                       "#BLOCK_END"};
        QVERIFY(cell.LoadFromLines(true, text, 0));
        QImage image(300, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter canvas(&image);
            cell.DrawBlocks(canvas, {0, 0, 300, 100});
        }
        const TRect& comment = cell.Get(0)->Rect;
        const TRect& block = cell.Get(1)->Rect;
        int red = 0;
        for (int y = comment.Top; y < std::min(comment.Bottom, block.Bottom); ++y)
            for (int x = comment.Left; x < std::min(comment.Right, block.Right); ++x)
                red += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 80 ? 1 : 0;
        // More than 10 red pixels inside the overlap show that the comment was drawn over the
        // graph block despite coming first in the list.
        QVERIFY(red > 10);

        // A clip rectangle that misses everything draws nothing.
        QImage blank(300, 100, QImage::Format_RGB32);
        blank.fill(Qt::white);
        {
            QPainter canvas(&blank);
            // The clip rectangle 200,80 to 300,100 misses every block, so neither call paints
            // anything.
            cell.DrawBlocks(canvas, {200, 80, 300, 100});
            cell.DrawWires(canvas, {200, 80, 300, 100});
        }
        QCOMPARE(blank.pixel(5, 5), qRgb(255, 255, 255));
    }

    void cellsTravelThroughTheClipboard() {
        TBlockList cell(1, engine_);
        QVERIFY(cell.LoadFromLines(true, SampleCell, 0));
        TLines saved;
        cell.SaveToLines(true, saved);
        // The data is stored under the MIME name that the format stands for, which the lines below
        // read directly.
        CopyLinesToClipboard(CellClipboardFormat, saved);
        QVERIFY(ClipboardHasLines("Tavrissel plus Cell"));
        QVERIFY(!ClipboardHasLines(BlocksClipboardFormat));
        const QByteArray bytes =
            QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("Tavrissel plus Cell"));
        QCOMPARE(bytes.left(24), QByteArray("ID=1\r\nNAME=Haupt=Zelle\r\n"));
        // The last empty line of the save also gets its CRLF, so the bytes end with two line
        // breaks.
        QVERIFY(bytes.endsWith("#BLOCK_END\r\n\r\n"));
        TLines pasted;
        QVERIFY(PasteLinesFromClipboard(CellClipboardFormat, pasted));
        QCOMPARE(pasted, saved);
        // Asking for the blocks format, which is absent, returns false and leaves the output
        // empty.
        QVERIFY(!PasteLinesFromClipboard(BlocksClipboardFormat, pasted));
        QVERIFY(pasted.empty());
    }

    void groupMovesCarryTheirWires() {
        // Grid alignment is off so that moves keep exact pixel values.
        CellDisplay().CellAlignAtGrid = false;
        TBlockList cell(1, engine_);
        QVERIFY(cell.LoadFromLines(true, SampleCell, 0));
        TBlock* source = cell.Get(0);
        TBlock* dest = cell.Get(1);
        TInputLine* wire = dest->GetInput(0);
        wire->Current = 0;
        // Inserting a bend after point 0 at 85,25 gives the wire three points.
        wire->InsertBend(85, 25);
        QCOMPARE(wire->PointCount, 3);

        // Only the source moves: the start follows, the bend stays.
        source->MoveBy({0, 40});
        std::vector<TBlock*> selection{source};
        // The blocks are moved first; MoveInGroup then brings dest's input wire in line with the
        // move. With only the source selected, the wire start is recomputed toward the bend, and
        // the bend stays put.
        QVERIFY(dest->MoveInGroup(cell, selection, {0, 40}));
        QCOMPARE(wire->Points[0], ConnectionPoint(source->Rect, wire->Points[1]));
        QCOMPARE(wire->Points[1], QPoint(85, 25));

        // Both move: the bend moves with them.
        selection.push_back(dest);
        source->MoveBy({0, 10});
        dest->MoveBy({0, 10});
        QVERIFY(dest->MoveInGroup(cell, selection, {0, 10}));
        QCOMPARE(wire->Points[1], QPoint(85, 35));
        // With both blocks selected, the bend shifts by the same 10 pixels, and the end is
        // recomputed against dest's rectangle.
        QCOMPARE(wire->Points[2], ConnectionPoint(dest->Rect, wire->Points[1]));

        // Neither moves: nothing to do.
        QVERIFY(!dest->MoveInGroup(cell, {}, {0, 0}));

        source->Rect.Offset(0, 100);
        // True when a wire into dest starts at one of the given blocks; dest has no wire from
        // itself, so the second call is false.
        QVERIFY(dest->RerouteWireStarts({source}));
        QVERIFY(!dest->RerouteWireStarts({dest}));

        int index = 0;
        TInputLine* hit = nullptr;
        // A point on the wire, here the bend, hits input 0 and returns that wire.
        QVERIFY(dest->InputHitTest(wire->Points[1], index, hit));
        QCOMPARE(index, 0);
        QCOMPARE(hit, wire);
        QVERIFY(!dest->InputHitTest({1000, 1000}, index, hit));
        // A miss sets the index to -1 and the wire to null.
        QCOMPARE(index, -1);
        QVERIFY(hit == nullptr);
        QVERIFY(!cell.Get(2)->InputHitTest(wire->Points[1], index, hit));
    }

    void blocksAreReplacedInPlace() {
        TBlockList cell(1, engine_);
        QVERIFY(cell.LoadFromLines(true, SampleCell, 0));
        auto replacement = std::make_unique<TTextBlock>(Id(1, 7), nullptr);
        TBlock* raw = replacement.get();
        // The replacement takes the same list index, and the list takes ownership of it.
        QVERIFY(cell.ReplaceBlock(cell.Get(1), std::move(replacement)));
        QCOMPARE(cell.Get(1), raw);
        TTextBlock stranger(Id(1, 8), nullptr);
        // A block that is not in the list cannot be replaced, and the count is unchanged.
        QVERIFY(!cell.ReplaceBlock(&stranger, std::make_unique<TTextBlock>(Id(1, 9), nullptr)));
        QCOMPARE(cell.Count(), 3);
    }

    void cellBitmapStaysInsideTheDrawingArea() {
        TBlockList cell(1, engine_);
        QVERIFY(cell.LoadFromLines(true, SampleCell, 0));
        QImage picture = cell.CreateCellBitmap();
        QCOMPARE(picture.width(), 600);
        // The picture is 600 wide for this small cell; its height is the cell extent's bottom plus
        // a 30-pixel band for the title.
        QCOMPARE(picture.height(), cell.GetCellExtent().Bottom + 30);
        // The wire runs 30 pixels below its cell position, under the title.
        const TInputLine* wire = cell.Get(1)->GetInput(0);
        const QPoint p = wire->Points[0] + QPoint(8, 30);
        QCOMPARE(picture.pixel(p), QColor(Qt::blue).rgb());
        int title = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x)
                title += picture.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        // More than 50 non-white pixels in the top band show that the title was drawn.
        QVERIFY(title > 50);

        AddPlain(cell, 50, {100000, 100000, 100060, 100020});
        picture = cell.CreateCellBitmap();
        // A block far outside the sample's range makes the picture stop at 2000 wide and 2000 plus
        // the title band high.
        QCOMPARE(picture.width(), 2000);
        QCOMPARE(picture.height(), 2030);
    }

    void printedTitleIsCutAsTheWindowTitles() {
        TBlockList cell(1, engine_);
        cell.Name = std::string(300, 'x');
        // The block at the right edge makes the picture reach its full width of 2000.
        AddPlain(cell, 1, {1940, 0, 2000, 20});
        const QImage picture = cell.CreateCellBitmap();
        QCOMPARE(picture.width(), 2000);
        int far = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 1500; x < 2000; ++x)
                far += picture.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        // The 300-character name is cut, so nothing is drawn in the band from x 1500 onward.
        QCOMPARE(far, 0);
    }
};

QTEST_MAIN(TestBlockList)
#include "tst_blocklist.moc"
