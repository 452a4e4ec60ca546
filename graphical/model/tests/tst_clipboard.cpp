// Cells, blocks and tables copied to the platform clipboard and pasted back into a project,
// with undo and redo; the engine must compile like the pasted cells.
#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "framework/utils.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/graphblock.h"
#include "graphical/tests/edittestmodel.h"
#include "platform/qt/dialogs.h"

using namespace edittest;

namespace {

// Returns the raw bytes of one clipboard format, or an empty array when the clipboard holds no
// data at all.
QByteArray ClipboardBytes(const char* format) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QString::fromLatin1(format)) : QByteArray();
}

// Turns the recorded boxes into a list of texts, so one comparison checks both their number and
// their order.
QStringList BoxTexts(const platform::DialogRecorder& recorder) {
    QStringList texts;
    for (const auto& box : recorder.Boxes())
        texts << box.text;
    return texts;
}

// The literal is split after the hex escape because 'b' is a hex digit and would otherwise be
// taken into the escape.
const QString PasteError = QStringLiteral("Fehler bei Daten\xFC"
                                          "bernahme aus der Zwischenablage!");

} // namespace

// Each test starts from a freshly loaded sample project, an empty clipboard and a new message
// recorder. view_ records the notifications the model sends while the test runs.
class TestClipboard : public QObject {
    Q_OBJECT

    QTemporaryDir workDir_;
    // The model is rebuilt in init and destroyed in cleanup, so no test sees another test's edits
    // or undo steps.
    std::unique_ptr<TestModel> model_;
    std::unique_ptr<platform::DialogRecorder> boxes_;
    // Records notification events with their data, so tests can check which cells were inserted.
    NotificationRecorder view_;

    // Compares the engine's state with the project text. The detail is printed only on a mismatch,
    // so a failing check shows what differs.
    bool EngineOk() {
        QByteArray detail;
        const bool ok = EngineMatchesText(*model_, &detail);
        if (!ok)
            qWarning("%s", detail.constData());
        return ok;
    }

private slots:
    void initTestCase() {
        QVERIFY(LoadBlockCatalogue());
        // Makes the temporary directory the working directory for the whole run; it is removed
        // together with workDir_.
        QVERIFY(QDir::setCurrent(workDir_.path()));
    }
    void cleanupTestCase() { FreeBlockCatalogue(); }
    void init() {
        // Clearing the clipboard keeps an earlier test's copy from being pasted.
        QGuiApplication::clipboard()->clear();
        // The recorder is made before the project loads, so boxes raised while loading are caught
        // too.
        boxes_ = std::make_unique<platform::DialogRecorder>();
        model_ = LoadModel(SampleProject());
        QVERIFY(model_);
        view_.SetModel(model_.get());
        // Events from attaching the view are discarded, so only the test's own actions are
        // counted.
        view_.events.clear();
    }
    void cleanup() {
        // The view is detached before the model is destroyed, so it holds no pointer to a deleted
        // model.
        view_.SetModel(nullptr);
        model_.reset();
        boxes_.reset();
    }

    // Copying a cell writes its header (ID, NAME, an empty line) and then its blocks, with CR LF
    // line ends. Pasting makes a new cell under the next free number. That cell gets a default
    // name, and every block ID and wire source is rewritten to that number.
    void cellCarriesItsHeaderAndPastesAsANewCell() {
        model_->CopyCellToClipboard(1);
        const QByteArray copied = ClipboardBytes(CellClipboardFormat);
        // The copy starts with the cell's own ID and name, even though a paste does not reuse
        // them.
        QVERIFY(copied.startsWith("ID=1\r\nNAME=Eins\r\n\r\n#BLOCK_START\r\n"));
        QVERIFY(copied.endsWith("#BLOCK_END\r\n\r\n"));

        const QByteArray before = TextOf(*model_);
        // The sample project has cells up to 3, so the pasted cell becomes number 4 and is named
        // "Zelle 4", not "Eins".
        model_->PasteCell(0);
        const QByteArray after = TextOf(*model_);
        TBlockList* pasted = model_->GetCell(0);
        QCOMPARE(pasted->CellNumber, uint16_t(4));
        QCOMPARE(pasted->Name, std::string("Zelle 4"));
        QCOMPARE(pasted->Count(), model_->FindCell(1)->Count());
        // The wire from Id(1, 2) to Id(1, 3) now runs from Id(4, 2) to Id(4, 3).
        const TBlock* sum = pasted->FindBlock(Id(4, 3));
        QVERIFY(sum && sum->GetInput(1));
        QCOMPARE(sum->GetInput(1)->SourceId, Id(4, 2));
        // Exactly one cell-inserted event is sent, carrying the new cell number 4.
        QCOMPARE(view_.DataOf(nmCellInserted), std::vector<NotifyData>{4});
        QVERIFY(EngineOk());
        QVERIFY(BoxTexts(*boxes_).isEmpty());

        // Undo must restore the project text byte for byte, and redo must reproduce the text after
        // the paste.
        model_->Undo();
        QCOMPARE(TextOf(*model_), before);
        QVERIFY(EngineOk());
        model_->Redo();
        QCOMPARE(TextOf(*model_), after);
        QVERIFY(EngineOk());
    }

    void cellPasteThatFailsEndsWithThePastesMessage() {
        // The block's end is missing: the cell holds it, the paste tells of the failure.
        CopyLinesToClipboard(CellClipboardFormat,
                             {"ID=1", "NAME=x", "", "#BLOCK_START", "GraphBlock", "ID=65537",
                              "0,0,60,20", "TYPE=700"});
        // The cell is still inserted with the one block that was read, and the paste then reports
        // PasteError.
        model_->PasteCell(0);
        QCOMPARE(BoxTexts(*boxes_), QStringList{PasteError});
        QCOMPARE(model_->GetCell(0)->Count(), 1);
    }

    void nothingToPasteIsReported() {
        std::vector<TBlock*> selection = {model_->FindBlock(Id(1, 1))};
        QPoint where(-1, -1);
        const QByteArray before = TextOf(*model_);
        model_->PasteCell(0);
        model_->PasteBlocks(model_->FindCell(2), selection, where);
        model_->PasteTable();
        // With nothing on the clipboard, each of the three pastes reports the same error.
        QCOMPARE(BoxTexts(*boxes_), (QStringList{PasteError, PasteError, PasteError}));
        // A failed paste clears the selection passed in, even though it held a block beforehand.
        QVERIFY(selection.empty());
        QCOMPARE(TextOf(*model_), before);
        // A failed paste leaves no undo step behind.
        QCOMPARE(model_->UndoCount(), 0);
        // Copying nothing leaves the clipboard alone.
        model_->CopyCellToClipboard(9);
        // Copying a missing cell, an empty block list or a missing table writes nothing, so none
        // of the three formats appears.
        model_->CopyBlocksToClipboard(model_->FindCell(1), {});
        model_->CopyTableToClipboard(5);
        QVERIFY(!ClipboardHasLines(CellClipboardFormat));
        QVERIFY(!ClipboardHasLines(BlocksClipboardFormat));
        QVERIFY(!ClipboardHasLines(TableClipboardFormat));
    }

    void pastedBlocksLandBelowWithFreshNumbers() {
        TBlockList* source = model_->FindCell(1);
        // The sum without its second summand: that wire must not reach an unrelated block.
        model_->CopyBlocksToClipboard(source,
                                      {source->FindBlock(Id(1, 1)), source->FindBlock(Id(1, 3))});
        // A block copy has no cell header; it starts directly with a block.
        const QByteArray copied = ClipboardBytes(BlocksClipboardFormat);
        QVERIFY(copied.startsWith("#BLOCK_START\r\nGraphBlock\r\nID=65537\r\n"));
        // The copied text keeps the wire from Id(1, 2) (65538), a block that was not copied; the
        // paste decides what happens to it.
        QVERIFY(copied.contains("IN01=65538"));

        TBlockList* cell = model_->FindCell(2);
        const QByteArray before = TextOf(*model_);
        std::vector<TBlock*> selection;
        QPoint where;
        // Local numbers 1 and 3 become 3 and 5 in cell 2, a constant offset of 2 that keeps the
        // gap between them. where receives the top left corner of the pasted group.
        model_->PasteBlocks(cell, selection, where);
        QCOMPARE(selection.size(), size_t(2));
        QCOMPARE(selection[0]->ID, Id(2, 3));
        QCOMPARE(selection[1]->ID, Id(2, 5));
        QCOMPARE(where, QPoint(10, 70));
        QCOMPARE(selection[0]->Rect.Top, 70);
        const TBlock* sum = selection[1];
        QVERIFY(sum->GetInput(0));
        QCOMPARE(sum->GetInput(0)->SourceId, Id(2, 3));
        // Input 1 named a block that was not pasted, so it is dropped instead of reaching whatever
        // block holds that number in cell 2.
        QVERIFY(!sum->GetInput(1));
        QVERIFY(EngineOk());
        const QByteArray once = TextOf(*model_);

        // A second copy goes below the first.
        model_->PasteBlocks(cell, selection, where);
        // The second paste uses an offset of 5 (1 to 6, 3 to 8) and lands 60 pixels lower, at y
        // 130.
        QCOMPARE(selection[0]->ID, Id(2, 6));
        QCOMPARE(selection[1]->ID, Id(2, 8));
        QCOMPARE(where, QPoint(10, 130));
        QVERIFY(EngineOk());

        // Each paste is its own undo step, so two undos return first to the single paste and then
        // to the original.
        model_->Undo();
        QCOMPARE(TextOf(*model_), once);
        model_->Undo();
        QCOMPARE(TextOf(*model_), before);
        QVERIFY(EngineOk());
        model_->Redo();
        QCOMPARE(TextOf(*model_), once);
        QVERIFY(EngineOk());
        QVERIFY(BoxTexts(*boxes_).isEmpty());
    }

    void cutBlocksPastedBackKeepTheirNumbersAndWires() {
        TBlockList* cell = model_->FindCell(1);
        // Block 4 takes its input from block 3, which stays.
        const std::vector<TBlock*> cut = {cell->FindBlock(Id(1, 2)), cell->FindBlock(Id(1, 4))};
        // The blocks are copied before they are deleted, while they still exist.
        model_->CopyBlocksToClipboard(cell, cut);
        model_->DeleteBlocksWithUndo(cell, cut);
        const QByteArray deleted = TextOf(*model_);
        std::vector<TBlock*> selection;
        QPoint where;
        // Numbers 2 and 4 are free again after the delete, so the blocks keep them, and block 4's
        // wire from block 3 stays valid.
        model_->PasteBlocks(cell, selection, where);
        QCOMPARE(selection.size(), size_t(2));
        QCOMPARE(selection[0]->ID, Id(1, 2));
        QCOMPARE(selection[1]->ID, Id(1, 4));
        const TInputLine* wire = selection[1]->GetInput(0);
        QVERIFY(wire);
        QCOMPARE(wire->SourceId, Id(1, 3));
        // The wire ends at the block's new place.
        const TRect& r = selection[1]->Rect;
        // The wire's last point is moved with the block, so it lies inside the new rectangle.
        const QPoint end = wire->GetPoint(wire->PointCount - 1);
        QVERIFY(end.x() >= r.Left && end.x() <= r.Right && end.y() >= r.Top && end.y() <= r.Bottom);
        const QByteArray pasted = TextOf(*model_);
        // In the saved text, ID 65540 is Id(1, 4), and the wire line IN00 names 65539, which is
        // Id(1, 3).
        QVERIFY(pasted.contains(QString("ID=65540\r\n%1,%2,%3,%4\r\nIN00=65539,")
                                    .arg(r.Left)
                                    .arg(r.Top)
                                    .arg(r.Right)
                                    .arg(r.Bottom)
                                    .toLatin1()));
        QVERIFY(EngineOk());

        model_->Undo();
        QCOMPARE(TextOf(*model_), deleted);
        model_->Redo();
        QCOMPARE(TextOf(*model_), pasted);
        QVERIFY(EngineOk());

        // Pasted once more, the numbers shift: the wire from outside would name the wrong
        // block and goes.
        model_->PasteBlocks(cell, selection, where);
        // Numbers 2 and 4 are now taken, so the group shifts by 4. The outside source Id(1, 3)
        // would become Id(1, 7), a different block, so that input is removed.
        QCOMPARE(selection[1]->ID, Id(1, 8));
        QVERIFY(!selection[1]->GetInput(0));
        QVERIFY(EngineOk());
        QVERIFY(BoxTexts(*boxes_).isEmpty());
    }

    void pastedTextIsReadAsTheCellReadsIt() {
        TBlockList* cell = model_->FindCell(2);
        std::vector<TBlock*> selection;
        QPoint where;
        const QString cellError = QString::fromUtf8("Fehler bei Datenübernahme aus der "
                                                    "Zwischenablage!");
        // Each call clears the recorder first, so it returns only the boxes from this one paste.
        const auto paste = [&](const TLines& text) {
            boxes_->Clear();
            CopyLinesToClipboard(BlocksClipboardFormat, text);
            model_->PasteBlocks(cell, selection, where);
            return BoxTexts(*boxes_);
        };
        const QByteArray before = TextOf(*model_);
        // A line that does not start a block gives its own message, followed by the general paste
        // error.
        QCOMPARE(
            paste({"Kasten"}),
            (QStringList{QStringLiteral("Falscher Blockbeginn in Zeile:\rKasten"), cellError}));
        QCOMPARE(paste({"#BLOCK_START", "GraphBlock", "ID=x", "#BLOCK_END"}),
                 (QStringList{QString::fromUtf8("Ungültige Block-ID: ID=x!"), cellError}));
        // Neither failure changed the project or left an undo step.
        QCOMPARE(TextOf(*model_), before);
        QCOMPARE(model_->UndoCount(), 0);
        // A block whose number line does not read is kept under a free number.
        const QStringList told =
            paste({"#BLOCK_START", "GraphBlock", "ID=x", "0,0,60,20", "TYPE=700", "#BLOCK_END"});
        // The block whose ID line fails to read is kept, and the message names the free number it
        // received.
        QCOMPARE(selection.size(), size_t(1));
        QCOMPARE(told, QStringList{QString::fromUtf8("Ungültige Block-ID: ID=x! Der Block erhält "
                                                     "die Nummer %1 in Zelle 2.")
                                       .arg(selection[0]->LocalNumber())});

        // The blocks read before a bad one are pasted; the bad one is named.
        TLines text = GraphBlock({Id(1, 1), 700, {"3"}, {}, 10, 10});
        // The good block read before the unknown alias is still pasted, as the selection size
        // below shows.
        text.insert(text.end(), {"#BLOCK_START", "Kasten", "ID=65538", "#BLOCK_END"});
        QCOMPARE(paste(text),
                 (QStringList{QStringLiteral("Unbekannter Blocktyp Kasten!"), cellError}));
        QCOMPARE(selection.size(), size_t(1));
        // A block without its end marker is pasted, and the failure told.
        text = GraphBlock({Id(1, 1), 700, {"4"}, {}, 10, 10});
        // Removing the last two lines cuts the end off the block; the block is still pasted, and
        // the failure is reported.
        text.resize(text.size() - 2);
        QCOMPARE(paste(text), QStringList{cellError});
        QCOMPARE(selection.size(), size_t(1));
        // A type the catalogue lacks is kept as the file keeps it, out of the engine.
        QCOMPARE(paste(GraphBlock({Id(1, 1), 9999, {"x"}, {}, 10, 10})),
                 QStringList{QStringLiteral("Unbekannter Blocktyp 9999!")});
        QCOMPARE(selection.size(), size_t(1));
        // A type the catalogue lacks is kept in the project but marked as not in the engine.
        QVERIFY(!static_cast<TGraphBlock*>(selection[0])->InEngine);
        // The cell's block count includes the blocks pasted in this test.
        QCOMPARE(cell->Count(), 6);
        QVERIFY(EngineOk());
        // A parameter the engine refuses takes the paste back, and the failure is told.
        QCOMPARE(paste(GraphBlock({Id(1, 1), 101, {"99999999999"}, {}, 10, 10})),
                 QStringList{cellError});
        // The engine refused the parameter, so the whole paste was taken back and the selection is
        // empty.
        QVERIFY(selection.empty());
    }

    void pasteTheEngineRefusesLeavesTheProjectAsItWas() {
        // There are two byte ports: the engine refuses port 6, though it keeps the text.
        const TLines port = GraphBlock({Id(1, 1), 101, {"6"}, {}, 10, 10});
        TLines cellText = {"ID=1", "NAME=Port", ""};
        cellText.insert(cellText.end(), port.begin(), port.end());
        const QByteArray before = TextOf(*model_);
        std::vector<TBlock*> selection;
        QPoint where;
        CopyLinesToClipboard(BlocksClipboardFormat, port);
        model_->PasteBlocks(model_->FindCell(2), selection, where);
        CopyLinesToClipboard(CellClipboardFormat, cellText);
        model_->PasteCell(0);
        // Both pastes fail with the general error.
        QCOMPARE(BoxTexts(*boxes_), (QStringList{PasteError, PasteError}));
        QVERIFY(selection.empty());
        QCOMPARE(TextOf(*model_), before);
        // Neither paste left a change, an undo step or a notification behind.
        QCOMPARE(model_->UndoCount(), 0);
        QVERIFY(view_.events.empty());
        QVERIFY(EngineOk());
    }

    void pastedBlocksLandInsideTheCellsRange() {
        TBlockList* cell = model_->FindCell(2);
        TRect extent;
        // A block placed near the bottom of the range forces the pasted group, which goes below
        // the existing blocks, to be pulled back inside.
        QVERIFY(cell->InsertBlockFromLines(
            {"GraphBlock", "ID=" + std::to_string(Id(2, 9)), "10,1048500,70,1048540", "TYPE=700"},
            extent));
        cell->PushToEngine();
        model_->CopyBlocksToClipboard(model_->FindCell(1),
                                      {model_->FindBlock(Id(1, 1)), model_->FindBlock(Id(1, 3))});
        std::vector<TBlock*> selection;
        QPoint where;
        model_->PasteBlocks(cell, selection, where);
        QCOMPARE(selection.size(), size_t(2));
        for (const TBlock* block : selection) {
            QVERIFY(block->Rect.Bottom <= MaxCellCoordinate);
            // The wires' extent may reach up to 4 past the range, as in the margin that
            // GetWiresRect adds.
            QVERIFY(block->GetWiresRect().Bottom <= MaxCellCoordinate + 4);
        }
        // where follows the group to its corrected place.
        QCOMPARE(where.y(), selection[0]->Rect.Top);
        QVERIFY(BoxTexts(*boxes_).isEmpty());
    }

    void pastedBlocksWithAPictureKeepTheirWireEnds() {
        QTemporaryDir bitmaps;
        QImage picture(50, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(bitmaps.filePath("eigen.bmp")));
        BitmapDir = bitmaps.path();
        // Pasted 57 pixels down: the wire's points leave the grid, and there they stay.
        TLines text = GraphBlock({Id(1, 1), 700, {"1"}, {}, 10, 13});
        TLines own = GraphBlock({Id(1, 2), 104, {"1"}, {Id(1, 1)}, 110, 13});
        // The block's own bitmap line is inserted before its last two lines.
        own.insert(own.end() - 2, "BmpFile=eigen.bmp");
        text.insert(text.end(), own.begin(), own.end());
        CopyLinesToClipboard(BlocksClipboardFormat, text);
        std::vector<TBlock*> selection;
        QPoint where;
        model_->PasteBlocks(model_->FindCell(2), selection, where);
        QCOMPARE(where, QPoint(10, 70));
        const QByteArray pasted = TextOf(*model_);
        // Undo and redo must reproduce the same text, wire points included.
        model_->Undo();
        model_->Redo();
        QCOMPARE(TextOf(*model_), pasted);
        // Loading the pasted text and saving it again must also give identical text.
        QCOMPARE(TextOf(*LoadModel(pasted)), pasted);
        // BitmapDir is cleared before the temporary directory is removed.
        BitmapDir.clear();
        QVERIFY(BoxTexts(*boxes_).isEmpty());
    }

    void undoingATablePasteTakesTheNameCounterBack() {
        model_->CopyTableToClipboard(1);
        const QByteArray before = TextOf(*model_);
        // Pasting a table also advances the table name counter, which is part of the project text.
        model_->PasteTable();
        const QByteArray pasted = TextOf(*model_);
        // Undo must take the counter back as well, or the text would differ from before.
        model_->Undo();
        QCOMPARE(TextOf(*model_), before);
        model_->Redo();
        QCOMPARE(TextOf(*model_), pasted);
        // also for a table that comes without its name line and is given one
        CopyLinesToClipboard(TableClipboardFormat, {"0 0", "3 3"});
        const QByteArray unnamed = TextOf(*model_);
        // The unnamed table is given a default name, and undo must take that naming back too.
        model_->PasteTable();
        model_->Undo();
        QCOMPARE(TextOf(*model_), unnamed);
    }

    void pastedNumbersStayInsideTheCell() {
        // A group spanning 60000 numbers fits nowhere beside block 10000.
        TLines text = GraphBlock({Id(1, 1), 700, {"1"}, {}, 10, 10});
        // The group spans local numbers 1 to 60000, so it needs a free run of 60000 numbers.
        // Starting at s, it ends at s + 59999 ≤ 65535, so s ≤ 5536. Every such run contains 10000,
        // and any start above 10000 would end beyond 65535.
        const TLines far = GraphBlock({Id(1, 60000), 700, {"2"}, {}, 110, 10});
        text.insert(text.end(), far.begin(), far.end());
        CopyLinesToClipboard(BlocksClipboardFormat, text);
        TBlockList* cell = model_->FindCell(2);
        TRect extent;
        QVERIFY(cell->InsertBlockFromLines(
            {"GraphBlock", "ID=" + std::to_string(Id(2, 10000)), "10,200,70,240", "TYPE=700"},
            extent));
        cell->PushToEngine();
        const QByteArray before = TextOf(*model_);
        std::vector<TBlock*> selection;
        QPoint where;
        model_->PasteBlocks(cell, selection, where);
        // The paste is refused as a whole, with one box, no change and no undo step.
        QVERIFY(selection.empty());
        QCOMPARE(TextOf(*model_), before);
        QCOMPARE(model_->UndoCount(), 0);
        QCOMPARE(BoxTexts(*boxes_).size(), 1);

        // In an empty cell the group starts at 1 and ends at 60000.
        model_->InsertNewCell(-1);
        // In an empty cell, the run 1 to 60000 is free, so the numbers are kept.
        TBlockList* empty = model_->GetCell(model_->CellCount() - 1);
        model_->PasteBlocks(empty, selection, where);
        QCOMPARE(selection.size(), size_t(2));
        QCOMPARE(selection[1]->LocalNumber(), uint16_t(60000));
    }

    void blocksSharingALocalNumberEachGetTheirOwn() {
        // Blocks copied from two cells share local number 2; one identifier twice clashes too,
        // and numbers 0 and 65535 fit no cell. The wire follows the block whose identifier it
        // names.
        const auto wiredPair = [](int32_t first, int32_t second) {
            // The second block's input 0 is wired from the first block's ID.
            TLines text = GraphBlock({first, 700, {"1"}, {}, 10, 10});
            const TLines other = GraphBlock({second, 104, {"3"}, {first}, 110, 10});
            text.insert(text.end(), other.begin(), other.end());
            return text;
        };
        // The same ID twice: the two blocks must still end up with different numbers.
        TLines twice = GraphBlock({Id(1, 7), 700, {"1"}, {}, 10, 10});
        const TLines again = GraphBlock({Id(1, 7), 700, {"2"}, {}, 110, 10});
        twice.insert(twice.end(), again.begin(), again.end());

        TBlockList* cell = model_->FindCell(2);
        const QByteArray before = TextOf(*model_);
        std::vector<TBlock*> selection;
        QPoint where;
        // Checks that the pair got numbers 3 and 4 in cell 2 and that the wire follows the block
        // it named, now Id(2, 3).
        const auto pastedAsThreeAndFour = [&](const TLines& text) {
            CopyLinesToClipboard(BlocksClipboardFormat, text);
            model_->PasteBlocks(cell, selection, where);
            return selection.size() == 2 && selection[0]->ID == Id(2, 3) &&
                   selection[1]->ID == Id(2, 4) && selection[1]->GetInput(0) &&
                   selection[1]->GetInput(0)->SourceId == Id(2, 3);
        };
        // Both blocks carry local number 2, one from cell 2 and one from cell 1, yet each gets its
        // own number.
        QVERIFY(pastedAsThreeAndFour(wiredPair(Id(2, 2), Id(1, 2))));
        QVERIFY(EngineOk());
        const QByteArray once = TextOf(*model_);

        CopyLinesToClipboard(BlocksClipboardFormat, twice);
        model_->PasteBlocks(cell, selection, where);
        QCOMPARE(selection.size(), size_t(2));
        // The duplicate IDs become 5 and 6, the next free numbers after 3 and 4.
        QCOMPARE(selection[0]->ID, Id(2, 5));
        QCOMPARE(selection[1]->ID, Id(2, 6));
        QCOMPARE(cell->Count(), 6);
        const QByteArray both = TextOf(*model_);
        QVERIFY(EngineOk());

        // Two paste steps are undone one by one, then both are redone and undone again.
        model_->Undo();
        QCOMPARE(TextOf(*model_), once);
        model_->Undo();
        QCOMPARE(TextOf(*model_), before);
        QVERIFY(EngineOk());
        model_->Redo();
        model_->Redo();
        QCOMPARE(TextOf(*model_), both);
        QVERIFY(EngineOk());
        model_->Undo();
        model_->Undo();
        QCOMPARE(TextOf(*model_), before);
        // Local numbers 0 and 65535 fit no cell, yet the pair still pastes as 3 and 4 with its
        // wire intact.
        QVERIFY(pastedAsThreeAndFour(wiredPair(Id(1, 0), Id(1, 65535))));
        QVERIFY(EngineOk());
        QVERIFY(BoxTexts(*boxes_).isEmpty());
    }

    void pasteMessagesNameTheNumberTheBlockGets() {
        // Block 1 of cell 2 is another block: the pasted one gets a free number, and the
        // message names that one.
        TBlockList* cell = model_->FindCell(2);
        // Block 1 already exists in cell 2, so the pasted block cannot keep that number.
        QVERIFY(cell->FindBlock(Id(2, 1)) != nullptr);
        TLines untyped = GraphBlock({Id(2, 1), 104, {"1"}, {}, 10, 10});
        // Removing the type line makes the paste report a message that names the block.
        untyped.erase(std::find(untyped.begin(), untyped.end(), "TYPE=104"));
        CopyLinesToClipboard(BlocksClipboardFormat, untyped);
        std::vector<TBlock*> selection;
        QPoint where;
        model_->PasteBlocks(cell, selection, where);
        QCOMPARE(selection.size(), size_t(1));
        // The message uses the number the block received, not the 1 from the clipboard text.
        QVERIFY(selection[0]->LocalNumber() != 1);
        QCOMPARE(BoxTexts(*boxes_), QStringList{QStringLiteral("Block %1 in Zelle 2 hat keinen "
                                                               "Blocktyp!")
                                                    .arg(selection[0]->LocalNumber())});
    }
    void pastedTextsAreSplitAsTheFileSplitsThem() {
        // A stray table start inside a block and a rectangle without its place, in a block of
        // cell 1 numbered 9, and a block without its type; each message names the cell the
        // block goes into.
        TLines text = GraphBlock({Id(1, 9), 700, {"3"}, {}, 10, 10});
        // A stray table start is placed inside the block, before its type line.
        text.insert(std::find(text.begin(), text.end(), "TYPE=700"), "#TABLE_START");
        *std::find(text.begin(), text.end(), "10,10,70,50") = "10,x,70,50";
        // A second block without a type line.
        TLines untyped = GraphBlock({Id(1, 8), 104, {"1"}, {}, 110, 10});
        untyped.erase(std::find(untyped.begin(), untyped.end(), "TYPE=104"));
        text.insert(text.end(), untyped.begin(), untyped.end());
        // All three messages arrive in one box that names the target cell; their order is the
        // table start, the untyped block, then the rectangle.
        const auto told = [](int cell) {
            return QStringList{CellBox(
                cell,
                {QString::fromUtf8("Überzähliges #TABLE_START in Zelle %1 übergangen!").arg(cell),
                 QStringLiteral("Block 8 in Zelle %1 hat keinen Blocktyp!").arg(cell),
                 QString::fromUtf8("Block 9 in Zelle %1 hatte unvollständige Koordinaten und "
                                   "wurde neu platziert!")
                     .arg(cell)})};
        };
        TLines cellText = {"ID=1", "NAME=Neun", ""};
        cellText.insert(cellText.end(), text.begin(), text.end());
        CopyLinesToClipboard(CellClipboardFormat, cellText);
        // The cell is pasted as number 4, and the messages name cell 4, not cell 1 from the text.
        model_->PasteCell(0);
        QCOMPARE(BoxTexts(*boxes_), told(4));
        const TBlock* pasted = model_->FindBlock(Id(4, 9));
        QVERIFY(pasted != nullptr);
        // The stray marker is skipped without harming the block's parameter.
        QCOMPARE(static_cast<const TGraphBlock*>(pasted)->ParamText, std::string("3"));
        // The number a pasted cell's text gives is not taken: one that does not read is no loss.
        boxes_->Clear();
        // The header number is not used for the pasted cell, so an unreadable one changes nothing
        // except the next free number, 5.
        cellText[0] = "ID=neun";
        CopyLinesToClipboard(CellClipboardFormat, cellText);
        model_->PasteCell(0);
        QCOMPARE(BoxTexts(*boxes_), told(5));
        QVERIFY(model_->FindBlock(Id(5, 9)) != nullptr);

        boxes_->Clear();
        CopyLinesToClipboard(BlocksClipboardFormat, text);
        std::vector<TBlock*> selection;
        QPoint where;
        model_->PasteBlocks(model_->FindCell(2), selection, where);
        QCOMPARE(BoxTexts(*boxes_), told(2));
        QCOMPARE(selection.size(), size_t(2));
        // Number 9 is free in cell 2, so the block keeps it.
        QCOMPARE(selection[0]->ID, Id(2, 9));
        QVERIFY(EngineOk());

        // A table keeps its lines around a stray end, under a name no table bears.
        boxes_->Clear();
        // Renaming table 1 to "Tabelle 2" takes that default name, so the pasted table must get
        // "Tabelle 3".
        model_->RenameTableWithUndo(1, "Tabelle 2");
        // The stray end marker between the two lines is skipped, and both value lines are kept.
        CopyLinesToClipboard(TableClipboardFormat, {"0 0", "#TABLE_END", "3 3"});
        model_->PasteTable();
        QCOMPARE(BoxTexts(*boxes_),
                 QStringList{QString::fromUtf8(
                     "Beschädigte Tabellen in der Zwischenablage wurden mit allen Zeilen gelesen:"
                     "\rTabelle 3 (ohne Namen, überzähliges #TABLE_END übergangen)")});
        QCOMPARE(model_->FindTable(2)->Name, std::string("Tabelle 3"));
        // The table keeps both lines that surround the stray marker.
        QCOMPARE(*model_->FindTable(2)->Lines, (TLines{"0 0", "3 3"}));
    }

    void tableRoundTripGetsADefaultNameOnClash() {
        model_->CopyTableToClipboard(1);
        // A table is copied as its name line followed by its value lines, each ending in CR LF.
        QCOMPARE(ClipboardBytes(TableClipboardFormat), QByteArray("Name=Kurve\r\n1\r\n4\r\n9\r\n"));
        const QByteArray before = TextOf(*model_);
        model_->PasteTable();
        QCOMPARE(model_->TableCount(), 2);
        // "Kurve" is already taken by table 1, so the paste gets the default "Tabelle 2", and the
        // counter moves on to 3.
        QCOMPARE(model_->FindTable(2)->Name, std::string("Tabelle 2"));
        QCOMPARE(model_->TableNameCounter, uint16_t(3));
        QCOMPARE(*model_->FindTable(2)->Lines, (TLines{"1", "4", "9"}));
        QVERIFY(EngineOk());
        // Undo removes the pasted table; redo brings it back under the same name.
        model_->Undo();
        QCOMPARE(model_->TableCount(), 1);
        model_->Redo();
        QCOMPARE(model_->FindTable(2)->Name, std::string("Tabelle 2"));

        // A name that is free stays.
        model_->RenameTableWithUndo(1, "Linie");
        model_->CopyTableToClipboard(1);
        // After table 1 is deleted, "Linie" is free again, so the pasted table keeps it.
        model_->DeleteTable(1);
        model_->PasteTable();
        QCOMPARE(model_->FindTable(2)->Name, std::string("Linie"));

        // A cell's name is a label too: a table bringing it gets a default name.
        CopyLinesToClipboard(TableClipboardFormat, {"Name=eins", "5"});
        // "eins" collides with a cell's name, so this table gets the next default name, "Tabelle
        // 3".
        model_->PasteTable();
        QCOMPARE(model_->FindTable(3)->Name, std::string("Tabelle 3"));
        // The project text differs from the start, since two tables were pasted after the undone
        // one.
        QVERIFY(before != TextOf(*model_));
        QVERIFY(BoxTexts(*boxes_).isEmpty());
    }
};

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
