// The table and comment editor windows: what they load, what they write back and when, their
// commands, printing a selection and their desktop record.
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QMdiArea>
#include <QPointer>
#include <QPrinter>
#include <QTabWidget>

#include <stdexcept>

#include "framework/desktop.h"
#include "graphical/dialogs/coloroptiondlg.h"
#include "graphical/dialogs/coloroptions.h"
#include "graphical/editors/commentedit.h"
#include "graphical/editors/tableedit.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/tests/edittestmodel.h"
#include "platform/qt/dialogs.h"

using namespace edittest;

// A comment window whose hand-over of its lines fails while Fail is set.
class TFailingCommentForm : public TCommentEditForm {
    Q_OBJECT

public:
    using TCommentEditForm::TCommentEditForm;
    // While set, each hand-over of the lines throws before the base class can store them, so the
    // project's comment stays as it was; clearing it lets the next close write back as usual.
    bool Fail = true;

protected:
    // The throw leaves UpdateModel before it clears the editor's modified mark and changed_, so
    // the window still counts as changed after the refused close.
    void SetLines(const TLines& lines) override {
        if (Fail)
            throw std::runtime_error("Uebergabe gescheitert");
        TCommentEditForm::SetLines(lines);
    }
};

// Each slot runs between init and cleanup. These give it a freshly loaded sample project, a shown
// MDI area and a recorder for message boxes, and any box a slot leaves uncleared fails it in
// cleanup.
class TestTextEditors : public QObject {
    Q_OBJECT

    QTemporaryDir workDir_;
    std::unique_ptr<TestModel> model_;
    std::unique_ptr<QMdiArea> area_;
    // Catches message boxes instead of showing them, so they can be counted and read.
    std::unique_ptr<platform::DialogRecorder> boxes_;

    // Opens the table window the way the program does: created for the model, placed in the area,
    // bound to the table found by number, then shown with the keyboard focus so key clicks reach
    // its editor.
    TTableEditorForm* OpenTable(int number) {
        auto* form = TMDIChildForm::Create<TTableEditorForm>(model_.get());
        area_->addSubWindow(form);
        form->SetTable(model_->FindTable(number));
        form->ShowAndFocus();
        return form;
    }
    // The comment window needs no table binding; its editor gets the focus so typed keys go into
    // the text.
    TCommentEditForm* OpenComment() {
        auto* form = TMDIChildForm::Create<TCommentEditForm>(model_.get());
        area_->addSubWindow(form);
        form->show();
        form->Editor()->setFocus();
        return form;
    }
    // Paragraphs are numbered from 1 up to GetParaCount inclusive, and an empty editor still has
    // one empty paragraph.
    static QStringList Paras(ved::TVedEditor* editor) {
        QStringList paras;
        for (int32_t i = 1; i <= editor->GetParaCount(); ++i)
            paras << QString::fromStdString(editor->GetPara(i));
        return paras;
    }
    // Reads what the project holds rather than what the editor shows, so it only changes once a
    // window has written its lines back.
    TLines TableLines(int number) {
        TLines lines;
        model_->GetTableData(model_->FindTable(number), lines);
        return lines;
    }

private slots:
    // The working directory moves into the temporary one so saved files land there; both window
    // classes are registered by name so desktop records can recreate them.
    void initTestCase() {
        QVERIFY(LoadBlockCatalogue());
        QVERIFY(QDir::setCurrent(workDir_.path()));
        RegisterMDIChildClass<TTableEditorForm>("TTableEditorForm");
        RegisterMDIChildClass<TCommentEditForm>("TCommentEditForm");
    }
    void cleanupTestCase() { FreeBlockCatalogue(); }
    // The recorder comes first so boxes raised while loading are caught; the area must be exposed
    // before focus changes and key clicks reach its windows.
    void init() {
        boxes_ = std::make_unique<platform::DialogRecorder>();
        model_ = LoadModel(SampleProject());
        QVERIFY(model_);
        area_ = std::make_unique<QMdiArea>();
        area_->resize(800, 600);
        area_->show();
        QVERIFY(QTest::qWaitForWindowExposed(area_.get()));
    }
    // The area goes before the model, so windows that write back on close still find their
    // project; leftover boxes are printed before the check fails.
    void cleanup() {
        area_.reset();
        model_.reset();
        for (const auto& box : boxes_->Boxes())
            qWarning("unexpected box: %s", qPrintable(box.text));
        QVERIFY(boxes_->Boxes().empty());
        boxes_.reset();
    }

    // The caption adds the table's name to the editor's name; without a table it drops the name
    // and the editor keeps one empty paragraph.
    void tableWindowShowsTheTableAndNamesIt() {
        TTableEditorForm* form = OpenTable(1);
        QCOMPARE(form->windowTitle(), QStringLiteral("Tabelleneditor - Kurve"));
        QCOMPARE(Paras(form->Editor()), QStringList({"1", "4", "9"}));
        QVERIFY(!form->Changed());
        form->SetTable(nullptr);
        QCOMPARE(form->windowTitle(), QStringLiteral("Tabelleneditor"));
        QCOMPARE(form->Editor()->GetParaCount(), 1);
        QCOMPARE(form->Editor()->GetPara(1), std::string());
    }

    void typingAndClosingWritesTheTableBeyondUndo() {
        TTableEditorForm* form = OpenTable(1);
        // Paragraph 3 column 2 is just after the "9", so Return and "16" add a fourth line.
        form->Editor()->SetCaretPosition(3, 2);
        QTest::keyClick(form->Editor(), Qt::Key_Return);
        QTest::keyClicks(form->Editor(), "16");
        QVERIFY(form->Changed());
        QCOMPARE(TableLines(1), TLines({"1", "4", "9"}));
        // An undoable project edit first, so that undoing it all would clear the mark.
        model_->RenameTableWithUndo(1, "Quadrate");
        QPointer<TTableEditorForm> guard(form);
        // closeEvent writes the pending lines back and marks the project modified beyond undo,
        // which is why undoing every project edit afterwards still leaves it modified.
        form->close();
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(TableLines(1), TLines({"1", "4", "9", "16"}));
        while (model_->CanUndo())
            model_->Undo();
        QVERIFY(model_->Modified());
        QVERIFY(model_->ModifiedBeyondUndo());
    }

    void aCloseWhoseHandOverFailsKeepsTheWindowAndItsText() {
        // Built directly rather than through OpenComment, to get the failing subclass.
        auto* form = TMDIChildForm::Create<TFailingCommentForm>(model_.get());
        area_->addSubWindow(form);
        form->show();
        form->Editor()->setFocus();
        QTest::keyClicks(form->Editor(), "Neu");
        const TLines before = model_->Comment;
        QPointer<TFailingCommentForm> guard(form);
        // The failed hand-over refuses the close: the window stays visible with its text pending,
        // and the project's comment is unchanged.
        QVERIFY(!form->close());
        QVERIFY(guard && form->isVisible() && form->Changed());
        QCOMPARE(model_->Comment, before);
        QTRY_COMPARE(boxes_->Boxes().size(), size_t(1));
        QCOMPARE(boxes_->Boxes()[0].text, QStringLiteral("Uebergabe gescheitert"));
        // Cleared so cleanup does not count this expected box.
        boxes_->Clear();
        // once the hand-over works, the close writes the text back
        form->Fail = false;
        QVERIFY(form->close());
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!model_->Comment.empty());
        QCOMPARE(model_->Comment.front().substr(0, 3), std::string("Neu"));
    }

    void closingUnchangedLeavesTheProjectAlone() {
        // closeEvent writes back only when the editor changed, so an untouched window leaves the
        // project neither modified nor marked beyond undo.
        TTableEditorForm* form = OpenTable(1);
        form->close();
        QVERIFY(!model_->ModifiedBeyondUndo());
        QVERIFY(!model_->Modified());
    }

    void savingStoresPendingLinesFirst() {
        TTableEditorForm* form = OpenTable(1);
        TCommentEditForm* comment = OpenComment();
        QTest::keyClicks(comment->Editor(), "Lauflicht");
        // Home, Delete and "2" replace the leading "1", so the table becomes 2, 4, 9.
        QTest::keyClick(form->Editor(), Qt::Key_Home);
        QTest::keyClick(form->Editor(), Qt::Key_Delete);
        QTest::keyClicks(form->Editor(), "2");
        model_->SetFileName(QDir::current().filePath("saved.mtp"));
        // The save first has the open windows hand over their pending lines, which also clears
        // their changed marks.
        QVERIFY(model_->Save());
        QVERIFY(!form->Changed());
        QVERIFY(!comment->Changed());
        const QByteArray text = ReadFile(QDir::current().filePath("saved.mtp"));
        QVERIFY2(text.contains("Name=Kurve\r\n2\r\n4\r\n9") || text.contains("Name=Kurve\n2\n4\n9"),
                 text.constData());
        QVERIFY(text.contains("Lauflicht"));
        QCOMPARE(model_->Comment, TLines({"Lauflicht"}));
    }

    void textBeyondTheTypingLimitsIsKeptWhole() {
        TLines stored;
        for (int i = 1; i <= 1200; ++i)
            stored.push_back(std::to_string(i));
        stored[5] = std::string(246, '7') + " 8";
        stored[6] = "9  ";
        model_->SetTableData(model_->FindTable(1), stored);
        TTableEditorForm* form = OpenTable(1);
        QCOMPARE(form->Editor()->GetParaCount(), 1200);
        QCOMPARE(form->Editor()->GetPara(6), stored[5]);
        QCOMPARE(form->Editor()->GetPara(7), stored[6]);

        form->Editor()->SetCaretPosition(1, 2);
        QTest::keyClicks(form->Editor(), "0");
        form->UpdateModel();
        stored[0] = "10";
        QCOMPARE(TableLines(1), stored);
    }

    // The paragraphs are the lines, and a trailing line break is one more, empty line.
    void aTrailingLineBreakIsKept() {
        // After Return the editor holds "Zeile" and an empty paragraph, and both are written back.
        TCommentEditForm* comment = OpenComment();
        QTest::keyClicks(comment->Editor(), "Zeile");
        QTest::keyClick(comment->Editor(), Qt::Key_Return);
        comment->UpdateModel();
        QCOMPARE(model_->Comment, TLines({"Zeile", ""}));
        comment->close();
        // On reload the last, empty line goes into the editor's final paragraph and the undo
        // buffer is cleared, so the load itself cannot be undone.
        comment = OpenComment();
        QCOMPARE(Paras(comment->Editor()), QStringList({"Zeile", ""}));
        QVERIFY(!comment->Editor()->CanUndo());
        QTest::keyClicks(comment->Editor(), "Erste ");
        comment->UpdateModel();
        QCOMPARE(model_->Comment, TLines({"Erste Zeile", ""}));
    }

    void emptyingTheEditorEmptiesTheTable() {
        TTableEditorForm* form = OpenTable(1);
        // Ctrl+Shift+End selects from the start to the end of the text. Delete leaves one empty
        // paragraph, which UpdateModel turns into a table with no lines rather than one empty
        // line.
        QTest::keyClick(form->Editor(), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(form->Editor(), Qt::Key_Delete);
        QCOMPARE(Paras(form->Editor()), QStringList({""}));
        form->UpdateModel();
        QCOMPARE(TableLines(1), TLines());
        QVERIFY(model_->Modified());
    }

    void renamingChangesCaptionDeletingCloses() {
        model_->NewTable(true);
        QCOMPARE(model_->TableCount(), 2);
        TTableEditorForm* first = OpenTable(1);
        TTableEditorForm* second = OpenTable(2);
        const QString secondTitle = second->windowTitle();
        // Only the window bound to the renamed table takes the new name into its caption.
        QVERIFY(model_->RenameTableWithUndo(1, "Wurzel"));
        QCOMPARE(first->windowTitle(), QStringLiteral("Tabelleneditor - Wurzel"));
        QCOMPARE(second->windowTitle(), secondTitle);
        QTest::keyClicks(first->Editor(), "7");
        QPointer<TTableEditorForm> firstGuard(first), secondGuard(second);
        // Deleting table 1 closes its window even though it holds typed text; the waiting check
        // allows for a deferred deletion.
        model_->DeleteTable(1);
        QTRY_VERIFY(firstGuard.isNull());
        QVERIFY(!secondGuard.isNull());
        // The remaining table moved up to number 1 and still answers to its window.
        QCOMPARE(second->Table(), model_->FindTable(1));
        QVERIFY(model_->RenameTableWithUndo(1, "Neu"));
        QCOMPARE(second->windowTitle(), QStringLiteral("Tabelleneditor - Neu"));
    }

    // Enabling follows the editor's state: its selection, its undo and redo stacks, and whether
    // the clipboard holds text.
    void commandsFollowTheEditor() {
        TTableEditorForm* form = OpenTable(1);
        ved::TVedEditor* editor = form->Editor();
        QVERIFY(form->IsCommandEnabled(102));
        QVERIFY(!form->IsCommandEnabled(150));
        QVERIFY(!form->IsCommandEnabled(152));
        QVERIFY(!form->IsCommandEnabled(153));
        QVERIFY(form->IsCommandEnabled(155));
        QVERIFY(!form->IsCommandEnabled(600));
        // The clipboard is emptied so that 154 starts disabled, whatever was left on it.
        QApplication::clipboard()->clear();
        QVERIFY(!form->IsCommandEnabled(154));

        QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
        QVERIFY(form->IsCommandEnabled(152));
        QVERIFY(form->IsCommandEnabled(153));
        // After 152 the "1" is on the clipboard and gone from the text. This enables 150 and 154,
        // and 150, 151 and 154 then take the first line back and forth between "" and "1".
        form->DoCommand(152);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1"));
        QCOMPARE(Paras(editor), QStringList({"", "4", "9"}));
        QVERIFY(form->IsCommandEnabled(150));
        QVERIFY(form->IsCommandEnabled(154));
        form->DoCommand(150);
        QCOMPARE(Paras(editor), QStringList({"1", "4", "9"}));
        QVERIFY(form->IsCommandEnabled(151));
        form->DoCommand(151);
        QCOMPARE(Paras(editor), QStringList({"", "4", "9"}));
        form->DoCommand(154);
        QCOMPARE(Paras(editor), QStringList({"1", "4", "9"}));
        editor->SetCaretPosition(2, 1);
        form->DoCommand(155);
        QCOMPARE(Paras(editor), QStringList({"1", "", "9"}));
        QVERIFY(form->Changed());
    }

    void printingASelectionBlanksBeforeItsStart() {
        TCommentEditForm* comment = OpenComment();
        QTest::keyClicks(comment->Editor(), "Anfang Mitte");
        QTest::keyClick(comment->Editor(), Qt::Key_Return);
        QTest::keyClicks(comment->Editor(), "zweite Zeile");
        QTest::keyClick(comment->Editor(), Qt::Key_Return);
        QTest::keyClicks(comment->Editor(), "dritte");
        comment->Editor()->SetSelection(1, 8, true, 7, 2);
        QCOMPARE(comment->PrintLines(true), QStringList({"       Mitte", "zweite"}));
        QCOMPARE(comment->PrintLines(false),
                 QStringList({"Anfang Mitte", "zweite Zeile", "dritte"}));

        bool offered = false;
        QString pdf = QDir::current().filePath("comment.pdf");
        // The hook replaces the print dialog: it reports whether a selection was offered, chooses
        // the selection and sends the output to a PDF file. It is reset to null afterwards so no
        // later print uses it.
        TTextEditForm::PrintDialog = [&](QPrinter& printer, bool selection, bool& chosen) {
            offered = selection;
            chosen = true;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        comment->DoCommand(102);
        TTextEditForm::PrintDialog = nullptr;
        QVERIFY(offered);
        // A non-empty file means the listing was printed, not refused.
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    void colorsComeFromTheTableSettings() {
        // The global options are saved and restored straight after ColorsChanged; the checks that
        // follow show the editor kept what it took from them.
        const TColorOptions saved = ColorOptions;
        TCommentEditForm* comment = OpenComment();
        // Navy and Yellow must come back as RGB 0,0,0x80 and 0xFF,0xFF,0, and style 2 as bold.
        ColorOptions.SetColor(cnTableBackgnd, ColorValues::Navy);
        ColorOptions.SetColor(cnTableText, ColorValues::Yellow);
        ColorOptions.Fonts[fvTable].Size = 14;
        ColorOptions.Fonts[fvTable].Style = 2;
        comment->ColorsChanged();
        ColorOptions = saved;
        QCOMPARE(comment->Editor()->palette().color(QPalette::Base), QColor(0, 0, 0x80));
        QCOMPARE(comment->Editor()->FixedFont().Color(), QColor(0xFF, 0xFF, 0));
        QCOMPARE(comment->Editor()->FixedFont().Size(), 14);
        QVERIFY(comment->Editor()->FixedFont().Font().bold());
    }

    void colourDialogSampleShowsTheFaceTheTextWindowsDraw() {
        const TColorOptions saved = ColorOptions;
        TCommentEditForm* comment = OpenComment();
        // One family name exists on no system, so the fallback face must match too; QFontInfo
        // compares the faces actually resolved, not the requested names.
        for (const char* name : {"Courier New", "DejaVu Sans", "Tavrissel Fehlschrift"}) {
            ColorOptions.Fonts[fvTable] = {QString::fromLatin1(name), 10, 1};
            comment->ColorsChanged();
            TColorOptionsDlg dialog;
            dialog.PageControl1->setCurrentIndex(TColorOptionsDlg::TablePageNo);
            const QFontInfo sample(dialog.SampleFont());
            const QFontInfo editor(comment->Editor()->FixedFont().Font());
            QCOMPARE(sample.family(), editor.family());
            QCOMPARE(sample.styleName(), editor.styleName());
        }
        ColorOptions = saved;
    }

    void commentLoadsAndDesktopRestoresTheTableAndCaret() {
        model_->AssignComment({"eins", "zwei"});
        TCommentEditForm* comment = OpenComment();
        QCOMPARE(Paras(comment->Editor()), QStringList({"eins", "zwei"}));

        model_->NewTable(true);
        TTableEditorForm* form = OpenTable(2);
        model_->SetTableData(model_->FindTable(2), {"10", "20", "30"});
        form->SetTable(model_->FindTable(2));
        form->Editor()->SetCaretPosition(3, 2);
        TDesktopWriter writer;
        form->SaveDesktopRecord(writer);
        form->close();

        TDesktopReader reader(writer.Data());
        TMDIChildForm* loaded = TMDIChildForm::LoadDesktopRecord(reader, area_.get(), model_.get());
        auto* table = qobject_cast<TTableEditorForm*>(loaded);
        QVERIFY(table);
        QCOMPARE(table->Table(), model_->FindTable(2));
        QCOMPARE(Paras(table->Editor()), QStringList({"10", "20", "30"}));
        int column = 0;
        QCOMPARE(table->Editor()->GetCaretPosition(column), 3);
        QCOMPARE(column, 2);

        // A table the project lacks leaves no window behind.
        table->close();
        model_->DeleteTable(2);
        TDesktopReader again(writer.Data());
        QVERIFY(!TMDIChildForm::LoadDesktopRecord(again, area_.get(), model_.get()));
        // The record of a missing table yields null and one box; the box is cleared for cleanup.
        QCOMPARE(boxes_->Boxes().size(), size_t(1));
        QCOMPARE(
            boxes_->Boxes()[0].text,
            QString::fromUtf8(
                "Ein Fenster der Desktop-Datei wird übersprungen:\r\nTabelle 2 nicht gefunden"));
        boxes_->Clear();
    }

    void desktopPlaceBeyondTheTextComesBackAtItsEnd() {
        // Lines typed, the desktop saved, the project then reopened without them.
        TTableEditorForm* form = OpenTable(1);
        form->Editor()->SetCaretPosition(3, 2);
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(form->Editor(), Qt::Key_Return);
            QTest::keyClicks(form->Editor(), QStringLiteral("100"));
        }
        int column = 0;
        QCOMPARE(form->Editor()->GetCaretPosition(column), 63);
        QVERIFY(form->Editor()->GetTopLine() > 3);
        TDesktopWriter writer;
        form->SaveDesktopRecord(writer);
        form->close();
        // The stored table shrinks back to three lines, as if the project had been reopened
        // without the typed ones.
        model_->SetTableData(model_->FindTable(1), {"1", "4", "9"});

        TDesktopReader reader(writer.Data());
        auto* table = qobject_cast<TTableEditorForm*>(
            TMDIChildForm::LoadDesktopRecord(reader, area_.get(), model_.get()));
        QVERIFY(table);
        QVERIFY(boxes_->Boxes().empty());
        QCOMPARE(Paras(table->Editor()), QStringList({"1", "4", "9"}));
        QCOMPARE(table->Editor()->GetCaretPosition(column), 3);
        QCOMPARE(column, 2);
        QVERIFY(table->Editor()->GetTopLine() >= 1 && table->Editor()->GetTopLine() <= 3);
    }
};

// Creates the application object and runs each private slot in declaration order.
QTEST_MAIN(TestTextEditors)
#include "tst_tree_texteditors.moc"
