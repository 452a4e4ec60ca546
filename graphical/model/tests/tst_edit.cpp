// Edit operations of the project model: each edit, its undo and its redo checked against the
// project text and against the engine, which must always compile like the cells it mirrors.
#include <QtTest>

#include <random>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "graphical/dialogs/commentblockdialog.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/graphblock.h"
#include "graphical/model/undoactions.h"
#include "graphical/tests/edittestmodel.h"
#include "platform/qt/dialogs.h"

using namespace edittest;

namespace {

// Keeps only the text of each recorded box, in order, for comparing whole message sequences.
QStringList BoxTexts(const platform::DialogRecorder& recorder) {
    QStringList texts;
    for (const auto& box : recorder.Boxes())
        texts << box.text;
    return texts;
}

// Builds a four-point wire with two right-angle bends 20 to the left of the target: from (70,80)
// to (110,20) gives (70,80), (90,80), (90,20), (110,20).
std::unique_ptr<TInputLine> WireFrom(int32_t source, QPoint from, QPoint to) {
    auto wire = std::make_unique<TInputLine>();
    wire->SourceId = source;
    wire->AddPoint(from);
    wire->AddPoint(QPoint(to.x() - 20, from.y()));
    wire->AddPoint(QPoint(to.x() - 20, to.y()));
    wire->AddPoint(to);
    return wire;
}

// Types text into the first line edit of the modal dialog as soon as it shows (or pastes it,
// line breaks and all), then presses the button with the given text.
void AnswerDialog(const QString& text, const QString& button, bool paste = false) {
    // A zero-delay single shot runs once events are processed, which happens inside the modal
    // dialog's own event loop, so it must be armed before the call that opens the dialog.
    QTimer::singleShot(0, [text, button, paste] {
        QWidget* dialog = QApplication::activeModalWidget();
        // No modal dialog is open: nothing to answer.
        if (!dialog)
            return;
        auto* edit = dialog->findChild<QLineEdit*>();
        if (edit) {
            edit->setFocus();
            edit->selectAll();
            // Selecting all and deleting first makes the new text replace the old instead of being
            // added to it.
            QTest::keyClick(edit, Qt::Key_Backspace);
            if (paste) {
                // Going through the clipboard and Ctrl+V inserts the whole text, line breaks
                // included, in one step.
                QGuiApplication::clipboard()->setText(text);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(edit, text);
            }
        }
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
            // Ampersands mark shortcut keys in button texts and are removed before comparing, so
            // "&OK" matches "OK".
            if (candidate->text().remove('&') == button) {
                QTest::mouseClick(candidate, Qt::LeftButton);
                return;
            }
        }
        // No button with that text: closing the dialog keeps the test from waiting forever.
        dialog->close();
    });
}

} // namespace

// Stops the test at the first failed round trip: later steps build on its result.
#define ROUND_TRIP(...)                                                                            \
    do {                                                                                           \
        RoundTrip(__VA_ARGS__);                                                                    \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

class TestEdit : public QObject {
    Q_OBJECT

    QTemporaryDir workDir_;
    // Loaded fresh from the sample project before each test and released after it.
    std::unique_ptr<TestModel> model_;
    // Collects the model's notifications; tests count them by kind or read their data.
    NotificationRecorder view_;
    // Catches every message box during a test; a fresh one is made before each model is loaded.
    std::unique_ptr<platform::DialogRecorder> boxes_;

    // True only when the engine matches the project text and no box appeared since the last check;
    // every box is logged and then cleared so the next check starts empty.
    bool EngineOk() {
        QByteArray detail;
        const bool ok = EngineMatchesText(*model_, &detail);
        // Nothing the edit did, nor loading its result, may have needed a message.
        const bool quiet = boxes_->Boxes().empty();
        for (const auto& box : boxes_->Boxes())
            qWarning("box: %s", qPrintable(box.text));
        boxes_->Clear();
        if (!ok)
            qWarning("%s", detail.constData());
        return ok && quiet;
    }

    // Runs the edit, then undo and redo, checking the text and the engine after each step.
    // Returns the text after the edit.
    QByteArray RoundTrip(const std::function<void()>& edit, bool keepsCounter = true) {
        // Each edit is expected to add exactly one undo action, so one undo and one redo must
        // fully revert and replay it.
        const int actions = 1;
        // Undoing a new table leaves the name counter advanced, as a name once given is spent.
        auto text = [&] {
            // With keepsCounter false, the third line of the text, the name counter, is replaced
            // by a placeholder so the counter left advanced after an undo is not seen as a
            // difference.
            QByteArray t = TextOf(*model_);
            if (!keepsCounter) {
                QList<QByteArray> lines = t.split('\n');
                lines[2] = "<counter>";
                t = lines.join('\n');
            }
            return t;
        };
        const QByteArray before = text();
        const int undoBefore = model_->UndoCount();
        edit();
        const QByteArray after = text();
        // The checks run in an immediately called lambda so a failing QVERIFY or QCOMPARE leaves
        // only the checks; ROUND_TRIP then stops the test.
        [&] {
            QVERIFY2(after != before, "the edit changed nothing");
            QCOMPARE(model_->UndoCount(), undoBefore + actions);
            QVERIFY(EngineOk());
            for (int i = 0; i < actions; ++i)
                model_->Undo();
            QCOMPARE(text(), before);
            QVERIFY(EngineOk());
            for (int i = 0; i < actions; ++i)
                model_->Redo();
            QCOMPARE(text(), after);
            QVERIFY(EngineOk());
        }();
        // The text after the edit is returned even when a check failed.
        return after;
    }

private slots:
    void initTestCase() {
        // The block catalogue is loaded once for all tests and freed in cleanupTestCase.
        QVERIFY(LoadBlockCatalogue());
        QVERIFY(QDir::setCurrent(workDir_.path()));
    }
    void cleanupTestCase() { FreeBlockCatalogue(); }
    // The recorder is made before the model loads, so any message from loading counts against the
    // first EngineOk.
    void init() {
        boxes_ = std::make_unique<platform::DialogRecorder>();
        model_ = LoadModel(SampleProject());
        QVERIFY(model_);
        view_.SetModel(model_.get());
        view_.events.clear();
        QVERIFY(EngineOk());
    }
    void cleanup() {
        // The view lets go of the model before the model is freed, and the recorder is released
        // last.
        view_.SetModel(nullptr);
        model_.reset();
        boxes_.reset();
    }

    void cellEditsUndoAndRedo() {
        // Inserting at position 1 takes the next free number, 4, and a default name built from it,
        // and marks the simulation state as changed.
        ROUND_TRIP([&] { model_->InsertNewCell(1); });
        QCOMPARE(model_->GetCell(1)->CellNumber, uint16_t(4));
        QCOMPARE(model_->GetCell(1)->Name, std::string("Zelle 4"));
        QCOMPARE(model_->SimState, ssChanged);

        ROUND_TRIP([&] { model_->DeleteCellWithUndo(2); });
        QVERIFY(!model_->FindCell(2));
        ROUND_TRIP([&] { model_->MoveCellWithUndo(3, 1); });
        QCOMPARE(model_->IndexOfCell(3), 0);
        ROUND_TRIP([&] { model_->RenameCellWithUndo(1, "Anfang"); });
        QCOMPARE(model_->FindCell(1)->Name, std::string("Anfang"));
        // The copy of cell 1 takes number 2, freed by the deletion above, and lands just before
        // cell 3.
        ROUND_TRIP([&] { model_->CopyCell(1, 3); });
        QCOMPARE(model_->FindCell(2)->Count(), model_->FindCell(1)->Count());
        QCOMPARE(model_->IndexOfCell(2) + 1, model_->IndexOfCell(3));
    }

    void deletedCellComesBackWithItsWiresAndBreakpoint() {
        // The undo must bring back the cell, its place, its blocks' wires and its breakpoint as in
        // the saved text.
        QVERIFY(model_->AddBreakpoint(1));
        const QByteArray before = TextOf(*model_);
        model_->DeleteCellWithUndo(1);
        QVERIFY(!model_->HasBreakpoint(1));
        // The deletion notice carries the deleted cell's number.
        QCOMPARE(view_.DataOf(nmCellDeleted), std::vector<NotifyData>{1});
        model_->Undo();
        QCOMPARE(TextOf(*model_), before);
        QCOMPARE(model_->IndexOfCell(1), 0);
        // The sum block must have both its input wires again.
        const TBlock* sum = model_->FindBlock(Id(1, 3));
        QVERIFY(sum && sum->GetInput(0) && sum->GetInput(1));
        QVERIFY(EngineOk());
    }

    void cellNumbersAreReused() {
        // Number 2 freed by the deletion goes to the new cell appended at the end, so the next
        // free number is 4 again.
        model_->DeleteCellWithUndo(2);
        model_->InsertNewCell(-1);
        QCOMPARE(model_->GetCell(model_->CellCount() - 1)->CellNumber, uint16_t(2));
        int next = 0;
        QVERIFY(model_->NextFreeCellNumber(next));
        QCOMPARE(next, 4);
    }

    void cellNamesAreChecked() {
        platform::DialogRecorder recorder;
        std::string name = "Zelle 7";
        // A refused name is reset to the cell's current name, "Eins"; a default name with another
        // cell's number is refused.
        QVERIFY(!model_->CheckCellName(1, name));
        QCOMPARE(name, std::string("Eins"));
        name = "Zelle 1";
        QVERIFY(model_->CheckCellName(1, name));
        name = "zwei";
        QVERIFY(!model_->CheckCellName(1, name));
        name = "";
        QVERIFY(!model_->CheckCellName(1, name));
        name = "kurve";
        QVERIFY(!model_->CheckCellName(1, name));
        name = "Neu";
        // Cell 9 does not exist: refused, and the name is left as passed.
        QVERIFY(!model_->CheckCellName(9, name));
        QCOMPARE(name, std::string("Neu"));
        // A name stays on its line of the file: no line break, no other control code.
        for (const char* broken : {"Zwei\r\n#CELL_END", "Zwei\n", "A\rB", "A\tB"}) {
            name = broken;
            QVERIFY(!model_->CheckCellName(1, name));
            QCOMPARE(name, std::string("Eins"));
            name = broken;
            QVERIFY(!model_->CheckTableName(1, name));
            QCOMPARE(name, std::string("Kurve"));
        }

        // The engine refuses a name another page has: nothing changes, no undo.
        const QByteArray before = TextOf(*model_);
        // Refused by the engine: no change to the text, no undo action, and the engine still
        // matches.
        QVERIFY(!model_->RenameCellWithUndo(1, "Zwei"));
        QCOMPARE(TextOf(*model_), before);
        QCOMPARE(model_->UndoCount(), 0);
        QVERIFY(EngineOk());

        // A table's name is a label as well.
        QVERIFY(!model_->RenameCellWithUndo(1, "Kurve"));
        QCOMPARE(TextOf(*model_), before);
        QCOMPARE(model_->UndoCount(), 0);
        QVERIFY(!model_->RenameTableWithUndo(1, "Drei"));
        QCOMPARE(model_->FindTable(1)->Name, std::string("Kurve"));
        QCOMPARE(BoxTexts(recorder).size(), 2);

        // Renaming a cell to its current name succeeds without recording an undo action.
        QVERIFY(model_->RenameCellWithUndo(1, "Eins"));
        QCOMPARE(model_->UndoCount(), 0);
    }

    void tableEditsUndoAndRedo() {
        // The new table takes number 2 and the default name "Tabelle 2" and moves the counter to
        // 3; the undo does not give the counter back.
        ROUND_TRIP([&] { model_->NewTable(true); }, false);
        QCOMPARE(model_->FindTable(2)->Name, std::string("Tabelle 2"));
        QCOMPARE(model_->TableNameCounter, uint16_t(3));
        ROUND_TRIP([&] { model_->RenameTableWithUndo(1, "Linie"); });
        // After the deletion the remaining table is renumbered to 1; three deletion notices: the
        // undo of the new table, this deletion and its redo.
        ROUND_TRIP([&] { model_->DeleteTable(1); });
        QCOMPARE(model_->FindTable(1)->Name, std::string("Tabelle 2"));
        QCOMPARE(view_.Count(nmTableDeleting), 3);
    }

    void noFreeTableNameRefusesANewOrPastedTable() {
        // Every default name is taken: the search ends, and the table is refused with a word.
        model_->CopyTableToClipboard(1);
        // Tables for every value a 16-bit counter holds, 0x10000 in all; the test expects these
        // capitalised names to block every default name.
        for (int n = 0; n <= 0xFFFF; ++n)
            model_->Tables.push_back(
                TConversionTable::CreateInternal("TABELLE " + std::to_string(n)));
        const size_t count = model_->Tables.size();
        const int undo = model_->UndoCount();
        model_->NewTable(true);
        model_->NewTable(false);
        model_->PasteTable();
        QCOMPARE(BoxTexts(*boxes_), QStringList(3, QStringLiteral("Es ist kein Tabellenname mehr "
                                                                  "frei!")));
        boxes_->Clear();
        QCOMPARE(model_->Tables.size(), count);
        QCOMPARE(model_->UndoCount(), undo);
        // Removes the 0x10000 added tables again.
        model_->Tables.resize(count - 0x10000);
    }
    void tablesComeBackUnderTheirOwnNames() {
        auto names = [&] {
            QStringList list;
            for (const auto& table : model_->Tables)
                list << QString::fromStdString(table->Name);
            return list;
        };
        model_->NewTable(true);
        model_->NewTable(true);
        QCOMPARE(names(), QStringList({"Kurve", "Tabelle 2", "Tabelle 3"}));
        model_->DeleteTable(1);
        model_->DeleteTable(1);
        // Kurve was deleted first, then Tabelle 2 which had moved to number 1; one undo brings
        // back only Tabelle 2.
        model_->Undo();
        QCOMPARE(names(), QStringList({"Tabelle 2", "Tabelle 3"}));
        model_->Undo();
        QCOMPARE(names(), QStringList({"Kurve", "Tabelle 2", "Tabelle 3"}));
        model_->Redo();
        model_->Redo();
        model_->Undo();
        QCOMPARE(names(), QStringList({"Tabelle 2", "Tabelle 3"}));

        // A paste keeps the name wherever the table lands; a name in use gives way.
        model_->CopyTableToClipboard(2);
        model_->DeleteTable(2);
        model_->PasteTable();
        model_->PasteTable();
        QCOMPARE(names(), QStringList({"Tabelle 2", "Tabelle 3", "Tabelle 4"}));
        QCOMPARE(model_->TableNameCounter, uint16_t(5));
        QVERIFY(EngineOk());
        // A pasted name that would split its line gives way as well.
        CopyLinesToClipboard(TableClipboardFormat, {"Name=Neu\ter", "1"});
        model_->PasteTable();
        QCOMPARE(names().last(), QStringLiteral("Tabelle 5"));
        QVERIFY(EngineOk());
    }

    void externalTableReferenceUndoes() {
        platform::DialogRecorder recorder;
        QFile file(workDir_.filePath("a.tab"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\r\n2\r\n");
        file.close();
        QVERIFY(QFile::copy(workDir_.filePath("a.tab"), workDir_.filePath("b.tab")));
        auto table = TConversionTable::CreateExternal("Aussen");
        table->ExternFile = "a.tab";
        // The number is set before inserting, so the model holds tables 1 and 2.
        table->Number = 2;
        model_->InsertTable(std::move(table));
        ROUND_TRIP([&] { QVERIFY(model_->SetTableFileWithUndo(2, "b.tab")); });
        QCOMPARE(model_->FindTable(2)->ExternFile, std::string("b.tab"));
        // Table 1 is internal: setting a file on it fails, and no message is expected.
        QVERIFY(!model_->SetTableFileWithUndo(1, "b.tab"));
        QVERIFY(BoxTexts(recorder).isEmpty());
    }

    void blockInsertsUndoAndRedo() {
        TBlockList* cell = model_->FindCell(2);
        TBlock* block = nullptr;
        ROUND_TRIP([&] { block = model_->InsertGraphBlock(cell, 700, {10, 200, 300, 300}); });
        // The redo made the block anew under the same number.
        block = model_->FindBlock(Id(2, 3));
        QVERIFY(block);
        QCOMPARE(block->KindCode(), 2);
        ROUND_TRIP([&] { model_->InsertTextBlock(cell, {10, 300, 300, 400}); });
        QVERIFY(model_->FindBlock(Id(2, 4)));
        // Each of the two inserts is notified on the edit and on its redo, 2 * 2; each undo gives
        // one removal.
        QCOMPARE(view_.Count(nmBlocksInserted), 2 * 2);
        QCOMPARE(view_.Count(nmBlocksRemoved), 2);

        // A cell of another model is not edited.
        TBlockList stranger(2, model_->Engine);
        QVERIFY(!model_->InsertGraphBlock(&stranger, 700, {0, 0, 100, 100}));
    }

    void deletingBlocksCutsTheWiresTheyFed() {
        TBlockList* cell = model_->FindCell(1);
        std::vector<TBlock*> selection = {cell->FindBlock(Id(1, 1)), cell->FindBlock(Id(1, 3))};
        // The current item is set to a block being deleted so the redo can be seen clearing it.
        model_->SetCurrentItem(Id(1, 3));
        const QByteArray before = TextOf(*model_);
        const QByteArray after = RoundTrip([&] { model_->DeleteBlocksWithUndo(cell, selection); });
        if (QTest::currentTestFailed())
            return;
        // Id(1, 3) is 1 * 65536 + 3 = 65539: no input wire from the deleted sum may remain.
        QVERIFY(!after.contains("IN00=65539"));
        // Undo restores the wires of the blocks they fed (Id(1, 4) took the sum).
        model_->Undo();
        QCOMPARE(TextOf(*model_), before);
        const TBlock* output = model_->FindBlock(Id(1, 4));
        QVERIFY(output->GetInput(0));
        QCOMPARE(output->GetInput(0)->SourceId, Id(1, 3));
        model_->Redo();
        // The current block was deleted, so the redo resets the current item to -1.
        QCOMPARE(model_->CurrentItem, -1);
        QVERIFY(!model_->FindBlock(Id(1, 4))->GetInput(0));
        QVERIFY(EngineOk());
    }

    // An insert undo naming one existing block and one missing block must refuse the whole undo:
    // the text is unchanged and the cell keeps both blocks.
    void insertUndoFailsWhenABlockIsGone() {
        platform::DialogRecorder recorder;
        TBlockList* cell = model_->FindCell(2);
        auto action = std::make_unique<TInsertBlocksUndoAction>();
        action->CellNumber = 2;
        action->SetUndoData(Id(2, 1));
        action->SetUndoData(Id(2, 9));
        // The IDs are kept as decimal text joined by ", ": Id(2, 1) = 2 * 65536 + 1 = 131073 and
        // Id(2, 9) = 131081.
        QCOMPARE(action->IDs, std::string("131073, 131081"));
        model_->AddUndoAction(std::move(action), false);
        const QByteArray before = TextOf(*model_);
        model_->Undo();
        QCOMPARE(TextOf(*model_), before);
        QCOMPARE(cell->Count(), 2);
        QCOMPARE(BoxTexts(recorder),
                 QStringList{QStringLiteral("Fehler in TInsertBlocksUndoAction.FindBlocksToDelete: "
                                            "Block nicht gefunden!")});
    }

    // Each failing lookup below must show exactly one box naming where it failed, in this order.
    void undoActionsReportWhatTheyMiss() {
        platform::DialogRecorder recorder;
        QVERIFY(!model_->eDeleteTable(5));
        TDeleteCellUndoAction deleteCell;
        QVERIFY(!deleteCell.SetUndoData(model_.get(), 9));
        TDeleteTableUndoAction deleteTable;
        QVERIFY(!deleteTable.SetUndoData(model_.get(), 4));

        auto move = std::make_unique<TMoveBlocksUndoAction>();
        move->CellNumber = 1;
        // Pairs of lines: an ID line, then the rectangle to restore for that block; the second
        // block does not exist.
        move->Lines = {"ID=" + std::to_string(Id(1, 1)), "20,20,80,60",
                       "ID=" + std::to_string(Id(1, 30)), "0,0,10,10"};
        model_->AddUndoAction(std::move(move), false);
        model_->Undo();
        // The blocks before the missing one are restored.
        QCOMPARE(model_->FindBlock(Id(1, 1))->Rect, (TRect{20, 20, 80, 60}));

        auto blocks = std::make_unique<TDeleteBlocksUndoAction>();
        // Cell 8 does not exist.
        blocks->CellNumber = 8;
        model_->AddUndoAction(std::move(blocks), false);
        model_->Undo();
        QCOMPARE(
            BoxTexts(recorder),
            (QStringList{
                QStringLiteral("Fehler in TQuendalModel.eDeleteTable: Tabelle nicht gefunden!"),
                QStringLiteral("Interner Fehler in TDeleteCellUndoAction.SetUndoData: Zelle "
                               "nicht gefunden!"),
                QStringLiteral("Fehler in TDeleteTableUndoAction.SetUndoData: Tabelle nicht "
                               "gefunden!"),
                QStringLiteral("Fehler in TMoveBlocksUndoAction.SaveRedoData: Block nicht "
                               "gefunden!"),
                QStringLiteral("Fehler in TMoveBlocksUndoAction.UndoAction: Block nicht "
                               "gefunden!"),
                QStringLiteral("Fehler in TDeleteBlocksUndoAction.UndoAction: Zelle nicht "
                               "gefunden!")}));
    }

    void movesAndAlignmentsUndoAndRedo() {
        TBlockList* cell = model_->FindCell(1);
        TBlock* first = cell->FindBlock(Id(1, 1));
        TBlock* sum = cell->FindBlock(Id(1, 3));
        // Block 1's top starts at 10; moving by 20 gives 30 before snapping.
        ROUND_TRIP([&] { model_->MoveBlocks(cell, {first}, QPoint(0, 20)); });
        // Moved, and snapped when aligning at the grid.
        QCOMPARE(first->Rect.Top, CellDisplay().CellAlignAtGrid ? SnapToGrid(30) : 30);
        // The wire into the sum now starts at the moved block.
        const QPoint start = sum->GetInput(0)->GetPoint(0);
        // The wire's first point must lie within the moved block's height.
        QVERIFY(start.y() >= first->Rect.Top && start.y() <= first->Rect.Bottom);

        ROUND_TRIP([&] { model_->MoveBlocks(cell, {first, sum}, QPoint(40, 0)); });
        TBlock* second = cell->FindBlock(Id(1, 2));
        // Mode 2 brings the right edges together, as the next check shows.
        ROUND_TRIP([&] { model_->AlignBlocks(2, cell, {first, second}); });
        QCOMPARE(first->Rect.Right, second->Rect.Right);
        const auto moves = view_.DataOf(nmBlocksMoved);
        QVERIFY(!moves.empty());

        // Already aligned: nothing recorded, nobody told.
        const int undo = model_->UndoCount();
        const int told = view_.Count(nmBlocksMoved);
        model_->AlignBlocks(2, cell, {first, second});
        model_->AlignBlocks(0, cell, {first});
        QCOMPARE(model_->UndoCount(), undo);
        QCOMPARE(view_.Count(nmBlocksMoved), told);
    }

    void blockDataEditsUndo() {
        TBlockList* cell = model_->FindCell(1);
        // Block 5 of cell 1 in the sample is a text block, which the static_cast relies on.
        auto* comment = static_cast<TTextBlock*>(cell->FindBlock(Id(1, 5)));
        std::string old;
        comment->GetData(0, old);
        ROUND_TRIP([&] {
            auto action = std::make_unique<TEditBlockUndoAction>();
            // The old text is recorded and the action added before SetData, so the undo holds the
            // text as it was before the change.
            action->SetUndoData(comment->ID, 0, 1, old);
            model_->AddUndoAction(std::move(action), false);
            // Only the first line is replaced; everything from the first CRLF on is kept.
            QVERIFY(comment->SetData(0, "Zwei Summanden" + old.substr(old.find("\r\n"))));
        });
        QCOMPARE(comment->Text, std::string("Zwei Summanden"));

        auto* constant = static_cast<TGraphBlock*>(cell->FindBlock(Id(1, 1)));
        ROUND_TRIP([&] {
            auto action = std::make_unique<TEditBlockUndoAction>();
            action->SetUndoData(constant->ID, 0, 1, constant->ParamText);
            model_->AddUndoAction(std::move(action), false);
            QVERIFY(constant->SetData(0, "99"));
        });
        // The new parameter must reach the engine.
        QCOMPARE(std::string(MoltraneGetBlockParam(model_->Engine, Id(1, 1))), "99");
    }

    void blockEditsThroughTheirDialogs() {
        TBlockList* cell = model_->FindCell(1);
        // The answer is armed before EditBlock opens its modal dialog.
        AnswerDialog(QStringLiteral("Zwei Summanden"), QStringLiteral("OK"));
        ROUND_TRIP([&] { QVERIFY(model_->EditBlock(cell, 0, Id(1, 5))); });
        QCOMPARE(static_cast<TTextBlock*>(cell->FindBlock(Id(1, 5)))->Text,
                 std::string("Zwei Summanden"));
        // Three notices for the comment: the edit, its undo and its redo.
        QCOMPARE(view_.Count(nmBlockEdited), 3);

        AnswerDialog(QStringLiteral("42"), QStringLiteral("OK"));
        ROUND_TRIP([&] { QVERIFY(model_->EditBlock(cell, 0, Id(1, 2))); });
        QCOMPARE(std::string(MoltraneGetBlockParam(model_->Engine, Id(1, 2))), "42");

        // A pasted comment keeps its line breaks and marker lines through a save and an open.
        const std::string pasted = "Zwei\r\n#BLOCK_END\n#CELL_END";
        AnswerDialog(QString::fromStdString(pasted), QStringLiteral("OK"), true);
        ROUND_TRIP([&] { QVERIFY(model_->EditBlock(cell, 0, Id(1, 5))); });
        // Reloading the saved text shows that the pasted line breaks and marker lines survive a
        // save and an open.
        std::unique_ptr<TestModel> reopened = LoadModel(TextOf(*model_));
        QVERIFY(reopened);
        QCOMPARE(static_cast<TTextBlock*>(reopened->FindBlock(Id(1, 5)))->Text, pasted);

        // Cancelled: nothing recorded.
        const int undo = model_->UndoCount();
        AnswerDialog(QStringLiteral("Anders"), QStringLiteral("Abbrechen"));
        // The cancel button: EditBlock returns false and no undo action is added.
        QVERIFY(!model_->EditBlock(cell, 0, Id(1, 5)));
        QCOMPARE(model_->UndoCount(), undo);
        // A sum has no parameter to edit.
        QVERIFY(!model_->EditBlock(cell, 0, Id(1, 3)));
    }

    void wireEditsUndoAndRedo() {
        TBlockList* cell = model_->FindCell(2);
        TBlock* constant = model_->InsertGraphBlock(cell, 700, {10, 200, 300, 300});
        TBlock* sum = model_->InsertGraphBlock(cell, 200, {210, 200, 500, 300});
        QVERIFY(constant && sum);
        // The undo list is emptied so the round trips below count only the wire actions.
        model_->ClearUndo();
        const QPoint from(constant->Rect.Right, constant->Rect.Top + 10);
        const QPoint to(sum->Rect.Left, sum->Rect.Top + 10);

        // The first free input: the undo finds the wire at the input the engine chose.
        int input = -1;
        ROUND_TRIP([&] {
            // input -1 asks for the first free input, and ConnectWire writes the chosen index
            // back.
            QVERIFY(model_->ConnectWire(sum->ID, input, WireFrom(constant->ID, from, to)));
        });
        QCOMPARE(input, 0);
        QCOMPARE(sum->GetInput(0)->PointCount, 4);
        QCOMPARE(sum->GetInput(0)->InputLetter, int8_t(-1));
        int second = 1;
        ROUND_TRIP(
            [&] { QVERIFY(model_->ConnectWire(sum->ID, second, WireFrom(Id(2, 1), from, to))); });

        auto path = WireFrom(constant->ID, from, to);
        // The new path has an extra bend; MoveWire replaces the wire at input 0 with it.
        path->InsertBend(to.x() - 20, to.y() + 30);
        ROUND_TRIP([&] { QVERIFY(model_->MoveWire(sum->ID, 0, std::move(path))); });
        // Splitting removes the wire at input 0 and leaves the one at input 1.
        ROUND_TRIP([&] { QVERIFY(model_->SplitWire(sum->ID, 0)); });
        QVERIFY(!sum->GetInput(0));
        QVERIFY(sum->GetInput(1));
        QCOMPARE(view_.Count(nmInputChanged) > 0, true);
    }

    void wireOntoATakenInputIsRefused() {
        const TBlock* sum = model_->FindBlock(Id(1, 3));
        const QByteArray before = TextOf(*model_);
        int input = 0;
        // Input 0 of the sum is fed by Id(1, 1) already: the wire is refused and nothing changes.
        QVERIFY(!model_->ConnectWire(Id(1, 3), input,
                                     WireFrom(Id(1, 2), QPoint(70, 80), QPoint(110, 20))));
        QCOMPARE(sum->GetInput(0)->SourceId, Id(1, 1));
        QCOMPARE(TextOf(*model_), before);
        QCOMPARE(model_->UndoCount(), 0);
        QVERIFY(EngineOk());
    }

    void wireChangesReportMissingTargets() {
        platform::DialogRecorder recorder;
        int input = 0;
        // Cell 9 does not exist; in the next call cell 1 has no block 40.
        QVERIFY(!model_->ChangeWire(Id(9, 1), 2, nullptr, input));
        QVERIFY(!model_->ChangeWire(Id(1, 40), 2, nullptr, input));
        QVERIFY(!model_->SplitWire(Id(1, 40), 0));
        QCOMPARE(BoxTexts(recorder),
                 (QStringList{QStringLiteral("Fehler bei \xC4nderung Blockverbindung: Zelle nicht "
                                             "gefunden!"),
                              QStringLiteral("Fehler bei \xC4nderung Blockverbindung: Block nicht "
                                             "gefunden!"),
                              QStringLiteral("Fehler in TWireUndoAction.SetUndoData: Block nicht "
                                             "gefunden!")}));
        QCOMPARE(model_->UndoCount(), 0);
    }

    void nothingIsEditedWhileSimulating() {
        platform::DialogRecorder recorder;
        // While stopped, each of the 13 edit calls below is refused with a beep and no box, and
        // nothing is recorded.
        model_->SimState = ssStopped;
        const QByteArray before = TextOf(*model_);
        TBlockList* cell = model_->FindCell(1);
        model_->InsertNewCell(0);
        model_->DeleteCellWithUndo(1);
        model_->MoveCellWithUndo(1, 2);
        QVERIFY(!model_->RenameCellWithUndo(1, "X"));
        model_->NewTable(true);
        model_->DeleteTable(1);
        QVERIFY(!model_->InsertGraphBlock(cell, 700, {0, 0, 100, 100}));
        model_->MoveBlocks(cell, {cell->Get(0)}, QPoint(10, 0));
        model_->DeleteBlocksWithUndo(cell, {cell->Get(0)});
        int input = 0;
        QVERIFY(!model_->SplitWire(Id(1, 3), input));
        std::vector<TBlock*> selection;
        QPoint where;
        model_->PasteBlocks(cell, selection, where);
        model_->PasteCell(0);
        model_->PasteTable();
        QCOMPARE(model_->UndoCount(), 0);
        // The state is set back before the text is compared with the saved one.
        model_->SimState = ssReady;
        QCOMPARE(TextOf(*model_), before);
        QVERIFY(recorder.Boxes().empty());
        QCOMPARE(int(recorder.Beeps().size()), 13);
    }

    // Seeded random edits, undos and redos; undoing everything gives the original text.
    void randomEditsUndoToTheOriginal_data() {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed : {1u, 7u, 42u, 1234u, 99991u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void randomEditsUndoToTheOriginal() {
        QFETCH(unsigned, seed);
        platform::DialogRecorder recorder;
        std::mt19937 random(seed);
        // pick(n) gives a value from 0 to n - 1, and 0 when n is not positive, so an empty model
        // or cell never divides by zero.
        auto pick = [&random](int n) { return n > 0 ? int(random() % unsigned(n)) : 0; };
        const QByteArray original = TextOf(*model_);
        for (int step = 0; step < 60; ++step) {
            const int count = model_->CellCount();
            // With no cells, pick gives 0 and the cell may be null, which every case checks.
            TBlockList* cell = model_->GetCell(pick(count));
            std::vector<TBlock*> some;
            if (cell) {
                for (int i = 0; i < cell->Count(); ++i)
                    if (pick(2) == 0)
                        some.push_back(cell->Get(i));
            }
            // Cases 12 and 13 both undo or redo, so about one step in seven does.
            switch (pick(14)) {
            case 0:
                model_->InsertNewCell(pick(count + 1));
                break;
            case 1:
                // The last remaining cell is never deleted.
                if (cell && count > 1)
                    model_->DeleteCellWithUndo(cell->CellNumber);
                break;
            case 2:
                if (cell)
                    model_->MoveCellWithUndo(cell->CellNumber,
                                             model_->GetCell(pick(count))->CellNumber);
                break;
            case 3:
                if (cell)
                    model_->RenameCellWithUndo(cell->CellNumber, "N" + std::to_string(step));
                break;
            case 4:
                if (cell)
                    model_->InsertGraphBlock(cell, pick(2) ? 700 : 200, {10, 200, 400, 400});
                break;
            case 5:
                if (cell && !some.empty())
                    model_->MoveBlocks(cell, some, QPoint(10 * pick(5), 10 * pick(5)));
                break;
            case 6:
                if (cell && !some.empty())
                    model_->DeleteBlocksWithUndo(cell, some);
                break;
            case 7:
                if (cell && some.size() >= 2)
                    model_->AlignBlocks(pick(4), cell, some);
                break;
            case 8:
                if (cell && cell->Count() >= 2) {
                    TBlock* source = cell->Get(pick(cell->Count()));
                    TBlock* dest = cell->Get(pick(cell->Count()));
                    // Only a destination of kind code 2 that accepts the source gets a wire.
                    if (dest->KindCode() == 2 && dest->CanConnectFrom(*source)) {
                        int input = -1;
                        model_->ConnectWire(dest->ID, input,
                                            WireFrom(source->ID, QPoint(source->Rect.Right, 15),
                                                     QPoint(dest->Rect.Left, 15)));
                    }
                }
                break;
            case 9:
                if (cell && cell->Count() > 0) {
                    TBlock* block = cell->Get(pick(cell->Count()));
                    for (int i = 0; i < MaxInputs; ++i) {
                        if (block->GetInput(i)) {
                            model_->SplitWire(block->ID, i);
                            break;
                        }
                    }
                }
                break;
            case 10:
                if (model_->TableCount() > 0 && pick(2))
                    model_->DeleteTable(1 + pick(model_->TableCount()));
                else
                    model_->NewTable(true);
                break;
            case 11:
                if (cell && !some.empty()) {
                    model_->CopyBlocksToClipboard(cell, some);
                    std::vector<TBlock*> pasted;
                    QPoint where;
                    model_->PasteBlocks(model_->GetCell(pick(count)), pasted, where);
                }
                break;
            case 12:
            case 13:
                // When undo is possible it is taken two times in three, otherwise a redo if one is
                // possible.
                if (model_->CanUndo() && pick(3))
                    model_->Undo();
                else if (model_->CanRedo())
                    model_->Redo();
                break;
            }
            QByteArray detail;
            // After every step the engine must match the text, and no box may have appeared.
            QVERIFY2(EngineMatchesText(*model_, &detail),
                     qPrintable(QStringLiteral("step %1\n%2").arg(step).arg(detail)));
            QVERIFY2(
                recorder.Boxes().empty(),
                qPrintable(QStringLiteral("step %1: %2")
                               .arg(step)
                               .arg(recorder.Boxes().empty() ? QString()
                                                             : recorder.Boxes().front().text)));
        }
        // Undoing everything must give back the original text up to block order and the name
        // counter.
        while (model_->CanUndo())
            model_->Undo();
        QCOMPARE(Canonical(TextOf(*model_)), Canonical(original));
        QVERIFY(EngineOk());
    }

private:
    // Block sections of each cell in number order: an undone block deletion appends the
    // restored blocks to the cell's list.
    static QByteArray Canonical(const QByteArray& text) {
        const QList<QByteArray> lines = text.split('\n');
        QByteArray out;
        QList<QByteArray> blocks;
        QByteArray current;
        bool inBlock = false;
        // Sorting the block sections of a cell bytewise makes the order in which they were
        // appended irrelevant.
        auto flush = [&] {
            std::sort(blocks.begin(), blocks.end());
            for (const QByteArray& block : blocks)
                out += block;
            blocks.clear();
        };
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const QByteArray& line = lines[n];
            // The name counter is not an edit's to give back.
            if (n == 2)
                continue;
            // Block sections are collected whole, from their start line to their end line, instead
            // of being written out.
            if (line.startsWith("#BLOCK_START"))
                inBlock = true;
            if (inBlock) {
                current += line + '\n';
                if (line.startsWith("#BLOCK_END")) {
                    inBlock = false;
                    blocks << current;
                    current.clear();
                }
                continue;
            }
            // At the end of a cell its collected blocks are written, sorted, before the end line.
            if (line.startsWith("#CELL_END"))
                flush();
            // Blank lines are dropped so changes in spacing do not count as a difference.
            if (!line.trimmed().isEmpty())
                out += line + '\n';
        }
        return out;
    }
};

QTEST_MAIN(TestEdit)
#include "tst_edit.moc"
