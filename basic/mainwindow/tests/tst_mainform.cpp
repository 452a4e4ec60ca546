// The BASIC program's main window: idle calls only after events, enabling without a source
// window, with one and before a shortcut, opening a file that is open already, the stored main
// rectangle, the desktop with a bad record or a named pipe, names outside the code page, find and
// replace, prints from the printer set-up, the hint of a button under a menu, and closing during a
// download.
#include "basic/dialogs/coloroptionsdlg.h"
#include "basic/dialogs/envoptiondlg.h"
#include "basic/editors/editorchild.h"
#include "basic/library/linotrex.h"
#include "basic/mainwindow/mainform.h"
#include "basic/simwindows/analogportform.h"
#include "basic/simwindows/messageform.h"
#include "basic/tests/harvelstart.h"
#include "editor/widgets/vedfinddialog.h"
#include "engine/download/simulated_unit.h"
#include "framework/idlehandler.h"
#include "framework/mainframe.h"
#include "framework/mdichild.h"
#include "framework/mdiframe.h"
#include "framework/mrufilelist.h"
#include "framework/printing.h"
#include "framework/tests/eventloop.h"
#include "framework/tests/menuclick.h"
#include "framework/winregistry.h"
#include "platform/qt/dialogs.h"
#include "platform/settings.h"
#include "platform/tests/namedpipe.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <fstream>
#include <memory>

using namespace harvel;

// Qt Test fixture for the main window. QTEST_MAIN runs each private slot as a test, with init
// before each one, so every test starts from a fresh temporary folder, a desktop file inside it,
// no stored main rectangle and no search text. Most tests start a form through
// testing::StartMainForm and end it with CloseAndFree, which also checks that closing is accepted.
class TestMainForm : public QObject {
    Q_OBJECT

private:
    // The current test's temporary folder. init replaces it, and the unique_ptr then destroys the
    // previous QTemporaryDir, which by default removes its folder and the sources written there.
    std::unique_ptr<QTemporaryDir> dir;

    // Writes a source into the temporary folder through testing::WriteSource and returns its
    // result, which the tests use as the file's path. The default text is one line, "PRINT 1" with
    // CR LF, so a typed "X" turns the first line into "XPRINT 1", as several tests compare.
    QString File(const char* name, const std::string& text = "PRINT 1\r\n") {
        return testing::WriteSource(dir->filePath(QLatin1String(name)), text);
    }
    static QList<TEditorForm*> Editors(TMainForm& form) {
        QList<TEditorForm*> editors;
        // StackingOrder lists the bottom window first and the top one last. Tests therefore read
        // editors[0] as the window opened or restored first, and the last entry as the front
        // window. Sub-windows that are no TEditorForm are skipped.
        for (QMdiSubWindow* window : form.MdiArea()->subWindowList(QMdiArea::StackingOrder))
            if (auto* editor = qobject_cast<TEditorForm*>(window))
                editors.push_back(editor);
        return editors;
    }
    static void CloseAndFree(std::unique_ptr<TMainForm>& form) {
        // The close must be accepted before the form is freed. Tests whose windows ask questions
        // on closing queue the answers before calling this.
        QVERIFY(form->close());
        form.reset();
    }

private slots:
    // Runs once before all tests, not before each one.
    void initTestCase() {
        // The keyword file beside the program, under the program's name.
        QVERIFY(testing::InstallKeywordFile());
    }

    void init() {
        // A new folder per test, so the files of one test never meet another's.
        dir = std::make_unique<QTemporaryDir>();
        // DesktopFileName is a global assigned here. Writing the desktop on close and reading it
        // at start both use a file in this test's folder, so restart tests find the windows that
        // the same test stored.
        DesktopFileName = dir->filePath("harvel.DSK");
        TWinRegistry reg{QLatin1String(MainRegistryKey)};
        // With the MainWindow section erased, no rectangle stored by an earlier test moves the
        // next form. aNeverStoredRectangleKeepsTheDesignedPlace writes its own values.
        reg.EraseSection(QStringLiteral("MainWindow"));
        // The search text is shared by the editors. Clearing it keeps a find made in one test from
        // enabling Find Next in the next.
        EditorSearch().findText.clear();
    }

    void idleRunsOnlyAfterEvents() {
        auto form = testing::StartMainForm();
        // Waiting until the splash timer has stopped lets the start's own events pass before idle
        // runs are counted.
        QTRY_VERIFY(!form->SplashTimer()->isActive());
        // at most the run after the event that ended the last loop
        QVERIFY(fixture::IdleRunsWhileQuiet(*form->IdleHandler()) <= 1);
        CloseAndFree(form);
    }

    void aBlinkingCaretDoesNotWakeTheIdleHandler() {
        auto form = testing::StartMainForm();
        TEditorForm* editor = form->OpenEditor(File("blink.bas"));
        QVERIFY(editor);
        editor->TextEditor()->setFocus();
        QTRY_VERIFY(editor->TextEditor()->hasFocus());
        QTRY_VERIFY(!form->SplashTimer()->isActive());
        // long enough for the caret to blink a few times
        QVERIFY(QApplication::cursorFlashTime() > 0);
        // The quiet stretch lasts two flash times, so the caret of the focused text blinks during
        // it. As in the test above, at most one idle run may be seen.
        QVERIFY(fixture::IdleRunsWhileQuiet(*form->IdleHandler(),
                                            2 * QApplication::cursorFlashTime()) <= 1);
        CloseAndFree(form);
    }

    // The save question on the modified text is answered Yes and the save then fails. The program
    // must stay, with the window, its modified flag and the typed text.
    void endingWithAFailingSaveKeepsTheProgramAndTheText() {
        // a folder that is gone fails the save whoever runs the test
        QVERIFY(QDir(dir->path()).mkdir("weg"));
        auto form = testing::StartMainForm();
        TEditorForm* editor = form->OpenEditor(File("weg/ende.bas"));
        QVERIFY(editor);
        editor->TextEditor()->setFocus();
        QTest::keyClicks(editor->TextEditor(), "X");
        // The folder is removed only after the file was opened and typed into, so the window's
        // file name now points into a folder that no longer exists.
        QVERIFY(QDir(dir->filePath("weg")).removeRecursively());
        platform::DialogRecorder recorder;
        // The recorder gives this answer to the first question box, the one asking whether to
        // save.
        recorder.QueueAnswer(platform::Button::Yes);
        // FileExitItem is chosen through the menu bar with ChooseMenuItem, the way a user ends the
        // program.
        ChooseMenuItem(form->menuBar(), form->NamedItem("FileExitItem"));
        QVERIFY(form->isVisible());
        QCOMPARE(Editors(*form), QList<TEditorForm*>{editor});
        QVERIFY(editor->TextEditor()->GetModified());
        QCOMPARE(editor->TextEditor()->GetLineString(1), std::string("XPRINT 1"));
        // the save's failure is shown as it happens, within the question
        QCOMPARE(recorder.Boxes().size(), size_t(2));
        // Box 0 is the question and box 1 the failure, which names the file.
        QVERIFY(recorder.Boxes()[1].text.contains(QStringLiteral("ende.bas")));
        // once the text is given up, the program ends
        recorder.QueueAnswer(platform::Button::No);
        CloseAndFree(form);
    }

    void aShortcutFollowsTheChangeJustBeforeIt() {
        auto form = testing::StartMainForm();
        TEditorForm* editor = form->OpenEditor(File("p.bas"));
        QVERIFY(editor);
        // After this idle call Save is disabled, because the text is unchanged.
        form->AppIdle();
        QVERIFY(!form->CommandItem(cmSave)->isEnabled());
        editor->TextEditor()->setFocus();
        // Typing and saving in one go, with no idle call between them.
        QTest::keyClicks(editor->TextEditor(), "X");
        // The shortcut is sent right after the key, with no AppIdle between them. The save must
        // still happen, so the enabling the shortcut depends on has to follow the change made just
        // before it.
        QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(!editor->TextEditor()->GetModified());
        // Reading the file back shows that the typed character reached the disk. substr(0, 8)
        // takes exactly "XPRINT 1" and leaves out the CR that follows it.
        std::ifstream saved(dir->filePath("p.bas").toStdString());
        std::string first;
        std::getline(saved, first);
        QCOMPARE(first.substr(0, 8), std::string("XPRINT 1"));
        CloseAndFree(form);
    }

    void withoutSourceWindowOnlyUntaggedItemsAreEnabled() {
        auto form = testing::StartMainForm();
        int tagged = 0;
        for (QAction* item : form->findChildren<QAction*>()) {
            // This calls the test's own static CommandItem below, not the form's method, and reads
            // an item's tag. Only tagged items are counted, and each must be disabled while no
            // source window is open.
            if (CommandItem(item) != 0) {
                ++tagged;
                QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
            }
        }
        // The form has 25 tagged items. This count changes if a command item is added or removed.
        QCOMPARE(tagged, 25);
        // The tool buttons of these commands must be disabled too.
        for (int cmd : std::initializer_list<int>{cmSave, cmCut, cmCompile, cmNextError, cmRun,
                                                  cmClearBreakpoints, cmStop})
            QVERIFY(!form->CommandButton(cmd)->isEnabled());
        // Untagged items stay enabled, with ViewCompiledItem as the exception checked next. The
        // beep button also stays enabled.
        for (const char* name : {"FileNewItem", "FileOpenItem", "FileExitItem", "HelpAboutItem"})
            QVERIFY2(form->NamedItem(name)->isEnabled(), name);
        QVERIFY(!form->NamedItem("ViewCompiledItem")->isEnabled());
        QVERIFY(form->BeepButton()->isEnabled());

        // A source window enables its commands, and their shortcuts follow.
        TEditorForm* editor = form->OpenEditor(File("p.bas"));
        QVERIFY(editor);
        // AppIdle does the enabling, so it runs before the new window's commands are checked.
        form->AppIdle();
        QVERIFY(form->CommandItem(cmCompile)->isEnabled());
        QVERIFY(form->CommandButton(cmCompile)->isEnabled());
        // Save stays disabled while the new text is unchanged.
        QVERIFY(!form->CommandItem(cmSave)->isEnabled());
        QCOMPARE(form->StatusPanel(0)->text(), QStringLiteral("    1:  1"));
        QCOMPARE(form->StatusPanel(2)->text(), QStringLiteral("Einfügen"));
        editor->TextEditor()->setFocus();
        QTest::keyClicks(editor->TextEditor(), "X");
        // After typing, the next idle call enables Save, and panel 1 reports the change.
        form->AppIdle();
        QVERIFY(form->CommandItem(cmSave)->isEnabled());
        QCOMPARE(form->StatusPanel(1)->text(), QStringLiteral("Geändert"));
        QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(!editor->TextEditor()->GetModified());
        std::ifstream saved(dir->filePath("p.bas").toStdString());
        std::string first;
        std::getline(saved, first);
        QCOMPARE(first.substr(0, 8), std::string("XPRINT 1"));

        // The caret's column is its display column: a tab counts to the next tab stop.
        TEditorForm* tabbed = form->OpenEditor(File("t.bas", "\tX\r\n"));
        QVERIFY(tabbed);
        tabbed->TextEditor()->setFocus();
        QTest::keyClick(tabbed->TextEditor(), Qt::Key_End);
        form->AppIdle();
        QCOMPARE(form->StatusPanel(0)->text(), QStringLiteral("    1: 10"));
        CloseAndFree(form);
    }

    void anOpenFileIsFoundByItsRealPath() {
        auto form = testing::StartMainForm();
        const QString path = File("a.bas");
        TEditorForm* first = form->OpenEditor(path);
        TEditorForm* other = form->OpenEditor(File("b.bas"));
        QVERIFY(first && other && first != other);
        // The window opened last is the active one.
        QCOMPARE(form->ActiveEditor(), other);

        // A symbolic link to a.bas in the same folder.
        QVERIFY(QFile::link(path, dir->filePath("link.bas")));
        const QString cwd = QDir::currentPath();
        // The working folder is changed so that the relative name resolves inside the test's
        // folder. "sub" is never created, so the name means a.bas only once "sub/.." is dropped.
        // The old working folder is put back right after.
        QDir::setCurrent(dir->path());
        QCOMPARE(form->OpenEditor(QStringLiteral("./sub/../a.bas")), first);
        QDir::setCurrent(cwd);
        // Finding the open window also makes it the active one.
        QCOMPARE(form->ActiveEditor(), first);
        // The link leads to the same window, so the count stays at two.
        QCOMPARE(form->OpenEditor(dir->filePath("link.bas")), first);
        QCOMPARE(Editors(*form).size(), 2);

        // Names differing in case are other files; a new untitled text is always a new window.
        TEditorForm* upper = form->OpenEditor(File("A.bas"));
        QVERIFY(upper != first);
        QVERIFY(form->OpenEditor(QString()) != form->OpenEditor(QString()));
        // Five windows: a.bas, b.bas, A.bas and the two untitled ones.
        QCOMPARE(Editors(*form).size(), 5);
        CloseAndFree(form);
    }

    void droppedFilesOpenWhateverTheirPathLength() {
        auto form = testing::StartMainForm();
        // A folder name of 150 characters. With the temporary folder in front of it, the path of
        // tief.bas is well over 150 characters long.
        QVERIFY(QDir(dir->path()).mkpath(QString(150, QLatin1Char('d'))));
        const QString deep = File((QString(150, QLatin1Char('d')) + "/tief.bas").toLatin1());
        QMimeData data;
        // Two files in one drop, the deep one first.
        data.setUrls({QUrl::fromLocalFile(deep), QUrl::fromLocalFile(File("flach.bas"))});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        // The drag enter must be accepted, otherwise no drop would follow it in a real drag.
        QVERIFY(enter.isAccepted());
        QApplication::sendEvent(form.get(), &drop);
        const QList<TEditorForm*> editors = Editors(*form);
        QCOMPARE(editors.size(), 2);
        // The deep file opened first, so it ends at the bottom, in editors[0], with its full path
        // kept.
        QCOMPARE(QString::fromLocal8Bit(editors[0]->TextEditor()->FileName()), deep);
        CloseAndFree(form);
    }

    void aNeverStoredRectangleKeepsTheDesignedPlace() {
        // The designed rectangle comes from a form that is only constructed and never started, so
        // no stored values affect it.
        const QRect designed = TMainForm().geometry();
        {
            TWinRegistry reg{QLatin1String(MainRegistryKey)};
            // -1 in all four values stands for a rectangle that was never stored. The started form
            // must keep the designed size.
            for (const char* ident : {"Left", "Top", "Right", "Bottom"})
                reg.WriteInteger(QStringLiteral("MainWindow"), QLatin1String(ident), -1);
            // The analog port window's section is erased and the inputs are zeroed, so the check
            // below shows that the start itself restored the defaults.
            reg.EraseSection(QStringLiteral("AnalogPortWindow"));
        }
        Linotrex().Ports().analogIn = {};
        auto form = testing::StartMainForm();
        QCOMPARE(form->geometry().size(), designed.size());
        // The analog inputs still start from their defaults.
        QCOMPARE(int(Linotrex().Ports().analogIn[0]), int(DefaultADValues[0]));
        form.reset();

        {
            TWinRegistry reg{QLatin1String(MainRegistryKey)};
            // Right and Bottom are exclusive edges. 530 − 30 gives width 500 and 440 − 40 gives
            // height 400, as QRect(30, 40, 500, 400) expects.
            reg.WriteInteger(QStringLiteral("MainWindow"), QStringLiteral("Left"), 30);
            reg.WriteInteger(QStringLiteral("MainWindow"), QStringLiteral("Top"), 40);
            reg.WriteInteger(QStringLiteral("MainWindow"), QStringLiteral("Right"), 530);
            reg.WriteInteger(QStringLiteral("MainWindow"), QStringLiteral("Bottom"), 440);
        }
        form = testing::StartMainForm();
        QCOMPARE(form->geometry(), QRect(30, 40, 500, 400));
        form.reset();
    }

    void aBadDesktopRecordCostsOnlyItsWindow() {
        const QString a = File("a.bas"), gone = File("gone.bas"),
                      b = File("b.bas", "A=1\r\nB=2\r\n");
        auto form = testing::StartMainForm();
        form->OpenEditor(a);
        // gone.bas is also stored in the desktop and then removed, so its record fails at the next
        // start.
        form->OpenEditor(gone);
        TEditorForm* front = form->OpenEditor(b);
        front->TextEditor()->SetCaretPosition(2, 3);
        front->ToggleBreakpoint(2);
        CloseAndFree(form);
        // Closing wrote the desktop file that the second start reads.
        QVERIFY(QFile::exists(DesktopFileName));
        QVERIFY(QFile::remove(gone));

        // The recorder is set up before the start, so the box about the skipped window is caught.
        platform::DialogRecorder recorder;
        form = testing::StartMainForm();
        const QList<TEditorForm*> editors = Editors(*form);
        // Only a and b come back; gone.bas costs its own window and nothing more.
        QCOMPARE(editors.size(), 2);
        // Back to front as they were stored: the front window comes back last, on top.
        QCOMPARE(QString::fromStdString(editors[0]->TextEditor()->FileName()), a);
        QCOMPARE(QString::fromStdString(editors[1]->TextEditor()->FileName()), b);
        QCOMPARE(form->ActiveEditor(), editors[1]);
        int column = 0;
        // GetCaretPosition returns the line and writes the column into its argument.
        QCOMPARE(editors[1]->TextEditor()->GetCaretPosition(column), 2);
        QCOMPARE(column, 3);
        QCOMPARE(editors[1]->Breakpoints().size(), size_t(1));
        // Exactly one box, for the skipped record.
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QVERIFY(recorder.Boxes()[0].text.startsWith("Ein Fenster der Desktop-Datei"));
        // The restored windows still report to the recent files when closed.
        editors[0]->close();
        // Closing the first restored window puts a.bas at the head of the recent files, at Names()
        // index 0.
        QCOMPARE(form->MRUFiles()->Names().value(0), a);
        // listed in the File menu right after its print item, behind a separator
        const QList<QAction*> items =
            form->findChild<QMenu*>(QStringLiteral("FileMenu"))->actions();
        // indexOf gives -1 when the print item is missing, so the range check comes before print +
        // 1 and print + 2 are read.
        const qsizetype print = items.indexOf(form->NamedItem("FilePrintItem"));
        QVERIFY(print >= 0 && print + 2 < items.size());
        QVERIFY(items[print + 1]->isSeparator());
        QVERIFY2(items[print + 2]->text().endsWith(QFileInfo(a).fileName()),
                 qPrintable(items[print + 2]->text()));
        // The printer set-up item follows the recent entries.
        QVERIFY(items.indexOf(form->NamedItem("FilePrinterSetupItem")) > print + 2);
        CloseAndFree(form);
    }

    void aNamedPipeNeverHoldsUpTheStart() {
        const QString a = File("a.bas"), pipe = File("pipe.bas");
        auto form = testing::StartMainForm();
        form->OpenEditor(a);
        form->OpenEditor(pipe);
        // Closing stores both windows in the desktop.
        CloseAndFree(form);
        // a source named by the desktop has become a named pipe: its window is left out
        QVERIFY(QFile::remove(pipe));
        // A FIFO replaces the source under the same name. Reading it would wait for a writer, and
        // the start must not wait.
        QVERIFY(MakeNamedPipe(pipe.toStdString()));
        // Held until the test ends, past both starts.
        TPipeRescue rescueSource(pipe.toStdString());
        platform::DialogRecorder recorder;
        form = testing::StartMainForm();
        // Only a.bas comes back, with one box whose exact text names the pipe.
        QCOMPARE(Editors(*form).size(), 1);
        QCOMPARE(QString::fromStdString(Editors(*form)[0]->TextEditor()->FileName()), a);
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QCOMPARE(recorder.Boxes()[0].text,
                 QString::fromUtf8("Ein Fenster der Desktop-Datei wird übersprungen:\r\n") + pipe +
                     QStringLiteral(" ist keine Datei!"));
        form.reset();
        // so has the desktop file itself: the program starts without its windows
        QVERIFY(QFile::remove(DesktopFileName));
        // Now the desktop file itself becomes a FIFO.
        QVERIFY(MakeNamedPipe(DesktopFileName.toStdString()));
        TPipeRescue rescueDesktop(DesktopFileName.toStdString());
        // The boxes of the first restart are cleared, so the count starts again at zero.
        recorder.Clear();
        form = testing::StartMainForm();
        // No windows come back, and one box names the desktop file.
        QVERIFY(Editors(*form).isEmpty());
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QCOMPARE(recorder.Boxes()[0].text,
                 QStringLiteral("Konnte die Desktopdatei nicht lesen!\r") + DesktopFileName +
                     QStringLiteral(" ist keine Datei!"));
        form.reset();
    }

    void namesOutsideTheCodePageComeBackAfterARestart() {
        // The folder name has an umlaut, and the file name has Cyrillic letters and the euro sign.
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("Prüfung")));
        const QString name =
            testing::WriteSource(dir->filePath(QStringLiteral("Prüfung/Жук€.bas")), "PRINT 1\r\n");
        auto form = testing::StartMainForm();
        form->OpenEditor(name);
        // Closing writes the desktop with this name.
        CloseAndFree(form);

        platform::DialogRecorder recorder;
        form = testing::StartMainForm();
        QCOMPARE(Editors(*form).size(), 1);
        // FileName() is converted with fromLocal8Bit and must give the same name back.
        QCOMPARE(QString::fromLocal8Bit(Editors(*form)[0]->TextEditor()->FileName()), name);
        // No box: the record was read without a failure.
        QVERIFY(recorder.Boxes().empty());
        // The recent files hold the same name at their head.
        QCOMPARE(form->MRUFiles()->Names().value(0), name);
        // Closed, the window leaves its recent entry, which opens it again.
        Editors(*form)[0]->close();
        QVERIFY(Editors(*form).isEmpty());
        // Triggering the recent entry opens the file again, through the same name.
        form->MRUFiles()->Item(0)->trigger();
        QCOMPARE(Editors(*form).size(), 1);
        QCOMPARE(QString::fromLocal8Bit(Editors(*form)[0]->TextEditor()->FileName()), name);
        QVERIFY(recorder.Boxes().empty());
        CloseAndFree(form);
    }

    void findAndReplaceGoThroughTheMainWindowsDialogs() {
        auto form = testing::StartMainForm();
        TEditorForm* editor = form->OpenEditor(File("f.bas", "PRINT ab\r\nab = 2\r\n"));
        // An idle call before the command is triggered, so the enabling has seen the new window.
        form->AppIdle();
        form->CommandItem(cmFind)->trigger();
        ved::TVedFindDialog* find = form->FindDialog();
        QVERIFY(find->isVisible());
        find->FindEdit()->setText(QStringLiteral("ab"));
        find->FromStartBox()->setChecked(true);
        QTest::mouseClick(find->FindButton(), Qt::LeftButton);
        // A successful find hides the dialog.
        QVERIFY(!find->isVisible());
        // The found text is kept in EditorSearch, which Find Next uses.
        QCOMPARE(EditorSearch().findText, std::string("ab"));
        int column = 0;
        QCOMPARE(editor->TextEditor()->GetCaretPosition(column), 1);
        form->AppIdle();
        QVERIFY(form->CommandItem(cmFindNext)->isEnabled());
        form->CommandItem(cmFindNext)->trigger();
        QCOMPARE(editor->TextEditor()->GetCaretPosition(column), 2);

        platform::DialogRecorder recorder;
        form->CommandItem(cmFindNext)->trigger();
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QCOMPARE(recorder.Boxes()[0].text, QStringLiteral("Text ab nicht gefunden!"));

        form->CommandItem(cmReplace)->trigger();
        ved::TVedFindDialog* replace = form->ReplaceDialog();
        QVERIFY(replace->isVisible());
        replace->FindEdit()->setText(QStringLiteral("ab"));
        replace->ReplaceEdit()->setText(QStringLiteral("xy"));
        replace->FromStartBox()->setChecked(true);
        // Replace All from the start changes both occurrences.
        QTest::mouseClick(replace->ReplaceAllButton(), Qt::LeftButton);
        QCOMPARE(editor->TextEditor()->GetLineString(1), std::string("PRINT xy"));
        QCOMPARE(editor->TextEditor()->GetLineString(2), std::string("xy = 2"));
        recorder.Clear();
        // A second Replace All has nothing left to change and shows the same box.
        QTest::mouseClick(replace->ReplaceAllButton(), Qt::LeftButton);
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QCOMPARE(recorder.Boxes()[0].text, QStringLiteral("Text ab nicht gefunden!"));
        replace->hide();
        // The dialog is hidden and the text marked unchanged, so closing asks no question.
        editor->TextEditor()->SetModified(false);
        CloseAndFree(form);
    }

    void theSimulatedSourceStaysAsItRuns() {
        auto form = testing::StartMainForm();
        TEditorForm* editor = form->OpenEditor(
            File("sim.bas", "DIM n AS BYTE\r\nn = 5\r\nn = n + 1\r\nPRINT n\r\nEND\r\n"));
        THiliteEditor* text = editor->TextEditor();
        form->AppIdle();
        // the replace dialog, opened before the run, stays open through it
        form->CommandItem(cmReplace)->trigger();
        ved::TVedFindDialog* replace = form->ReplaceDialog();
        replace->FindEdit()->setText(QStringLiteral("n"));
        replace->ReplaceEdit()->setText(QStringLiteral("k"));
        // Whole words only, so "n" is matched only where it stands as a word.
        replace->WholeWordsBox()->setChecked(true);
        QVERIFY(replace->ReplaceAllButton()->isEnabled());
        // halted on the first statement, with no idle call since the run began
        text->SetCaretPosition(2, 1);
        for (int cmd : {cmToggleBreakpoint, cmCompile, cmRun}) {
            form->AppIdle();
            form->CommandItem(cmd)->trigger();
        }
        QCOMPARE(Linotrex().GetRunState(), TLinotrex::Halted);
        QCOMPARE(Linotrex().ExecLine(), 2);
        // The text before Replace All, kept for comparison.
        const std::string source = text->Text();
        replace->FromStartBox()->setChecked(true);
        // Replace All during the halted run must leave the text unchanged, and so must the next
        // idle call.
        QTest::mouseClick(replace->ReplaceAllButton(), Qt::LeftButton);
        QCOMPARE(text->Text(), source);
        form->AppIdle();
        QCOMPARE(text->Text(), source);
        // Panel 1 is empty because the text is not modified, and panel 2 reads "Nur lesen".
        QCOMPARE(form->StatusPanel(1)->text(), QString());
        QCOMPARE(form->StatusPanel(2)->text(), QStringLiteral("Nur lesen"));
        // While the run is halted, only the find button stays enabled in the replace dialog.
        QVERIFY(!replace->ReplaceButton()->isEnabled());
        QVERIFY(!replace->ReplaceAllButton()->isEnabled());
        QVERIFY(replace->FindButton()->isEnabled());

        // the simulation reset, the buttons are back and replace
        form->CommandItem(cmReset)->trigger();
        // The idle call after the reset enables the replace buttons again.
        form->AppIdle();
        QVERIFY(replace->ReplaceAllButton()->isEnabled());
        replace->FromStartBox()->setChecked(true);
        QTest::mouseClick(replace->ReplaceAllButton(), Qt::LeftButton);
        QCOMPARE(text->GetLineString(4), std::string("PRINT k"));
        replace->hide();
        text->SetModified(false);
        CloseAndFree(form);
    }

    void optionItemsOpenTheirDialogs() {
        auto form = testing::StartMainForm();
        form->AppIdle();
        bool environment = false, colours = false;
        // AnswerModal takes a handler for a modal dialog of the given type. Each handler records
        // that its dialog came up and then rejects it, so nothing is changed.
        testing::AnswerModal<TEnvOptionDlg>([&](TEnvOptionDlg* dialog) {
            environment = true;
            dialog->reject();
        });
        form->NamedItem("OptionEnvironmentItem")->trigger();
        testing::AnswerModal<TColorOptionsDlg>([&](TColorOptionsDlg* dialog) {
            colours = true;
            dialog->reject();
        });
        form->NamedItem("OptionColorItem")->trigger();
        // Both flags must be set, showing that each item opened its own dialog.
        QVERIFY(environment && colours);
        CloseAndFree(form);
    }

    void printsStartFromThePrinterSetup() {
        auto form = testing::StartMainForm();
        TEditorForm* editor = form->OpenEditor(File("d.bas"));
        form->AppIdle();
        QPrinter* setUp = nullptr;
        testing::AnswerModal<QPageSetupDialog>([&](QPageSetupDialog* dialog) {
            setUp = dialog->printer();
            // The orientation is set on the printer object itself, so it stays landscape even
            // though the dialog is then rejected.
            dialog->printer()->setPageOrientation(QPageLayout::Landscape);
            dialog->reject();
        });
        form->NamedItem("FilePrinterSetupItem")->trigger();
        // The set-up works on the program's shared printer, ProgramPrinter().
        QCOMPARE(setUp, &ProgramPrinter());
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        testing::AnswerModal<QPrintDialog>([&](QPrintDialog* dialog) {
            orientation = dialog->printer()->pageLayout().orientation();
            dialog->reject();
        });
        // Printing from the editor shows a print dialog on the same printer, which must still be
        // in landscape.
        editor->DoCommand(cmPrint);
        QCOMPARE(orientation, QPageLayout::Landscape);
        // Portrait is put back, because the shared printer outlives this form and this test.
        ProgramPrinter().setPageOrientation(QPageLayout::Portrait);
        CloseAndFree(form);
    }

    void aDropWhoseOpenFailsEndsThere() {
        auto form = testing::StartMainForm();
        platform::DialogRecorder recorder;
        recorder.QueueFailure(QStringLiteral("Oeffnen gescheitert"));
        QMimeData data;
        // fehlt.bas is never written, so opening it fails. The recorded boxes must number two, the
        // second holding the queued failure's text.
        data.setUrls({QUrl::fromLocalFile(dir->filePath("fehlt.bas"))});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        // The drop is accepted even though its open fails.
        QVERIFY(drop.isAccepted());
        // QTRY waits, since the boxes may come after the drop event has returned.
        QTRY_COMPARE(recorder.Boxes().size(), size_t(2));
        QCOMPARE(recorder.Boxes()[1].text, QStringLiteral("Oeffnen gescheitert"));
        // The failure ends only the drop; the main window stays.
        QVERIFY(form->isVisible());
        CloseAndFree(form);
    }

    void aCloseRefusedByALaterStepAsksEachWindowAgain() {
        auto form = testing::StartMainForm();
        TEditorForm* older = form->OpenEditor(File("alt.bas"));
        TEditorForm* newer = form->OpenEditor(File("neu.bas"));
        QVERIFY(older && newer);
        // Both windows get a change, so each asks a question when closing.
        for (TEditorForm* editor : {older, newer}) {
            editor->TextEditor()->setFocus();
            QTest::keyClicks(editor->TextEditor(), "X");
        }
        // the newer window is asked first and gives its changes up; the older one's question fails
        platform::DialogRecorder recorder;
        recorder.QueueAnswer(platform::Button::No);
        recorder.QueueFailure(QStringLiteral("Frage gescheitert"));
        // The whole close is refused and both windows stay.
        QVERIFY(!form->close());
        QCOMPARE(Editors(*form).size(), 2);
        // Three boxes: the newer window's question, the older window's question and the failure's
        // text.
        QTRY_COMPARE(recorder.Boxes().size(), size_t(3));
        QCOMPARE(recorder.Boxes()[2].text, QStringLiteral("Frage gescheitert"));
        // after more typing, the window that had agreed asks again as it closes
        recorder.Clear();
        newer->TextEditor()->setFocus();
        // More typing in the newer window after it agreed to give up its changes.
        QTest::keyClicks(newer->TextEditor(), "Y");
        // Closing the newer window alone asks again and names neu.bas. With no answer queued, the
        // window stays with both typed letters.
        QVERIFY(!newer->close());
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QVERIFY(recorder.Boxes()[0].text.contains(QStringLiteral("neu.bas")));
        QCOMPARE(newer->TextEditor()->GetLineString(1), std::string("XYPRINT 1"));
        // Two No answers, one for each window's question, let the final close through.
        recorder.QueueAnswer(platform::Button::No);
        recorder.QueueAnswer(platform::Button::No);
        CloseAndFree(form);
    }

    void aHintLastsWhileThePointerRestsOnItsButton() {
        auto form = testing::StartMainForm();
        TEditorForm* editor = form->OpenEditor(File("h.bas"));
        QVERIFY(editor);
        form->AppIdle();
        // The form's QWindow, which QTest's mouse functions take along with points in the form's
        // coordinates.
        QWindow* window = form->windowHandle();
        QMenu* develop = form->Menu("DevelopmentMenu");
        QAction* item = form->CommandItem(cmCompile);
        // The centre of the menu's title in form coordinates, taken from its geometry in the menu
        // bar.
        const QPoint title = form->menuBar()->mapTo(
            form.get(), form->menuBar()->actionGeometry(develop->menuAction()).center());
        QTest::mouseMove(window, title);
        QTest::mouseClick(window, Qt::LeftButton, {}, title);
        QTRY_VERIFY(develop->isVisible());
        // Compilieren chosen with the mouse; as the compile runs, the pointer is found on the
        // compile button that lay under the menu.
        QToolButton* button = form->CommandButton(cmCompile);
        // The compile button's centre is mapped through global coordinates into the form, because
        // mouseMove on window takes form coordinates.
        const QPoint onButton = form->mapFromGlobal(button->mapToGlobal(button->rect().center()));
        const QPoint onItem = develop->actionGeometry(item).center();
        QTest::mouseMove(develop->windowHandle(), onItem);
        // The slot moves the pointer onto the button when the item triggers, so the compile runs
        // with the pointer resting on the button.
        const QMetaObject::Connection arrive =
            connect(item, &QAction::triggered, this, [&] { QTest::mouseMove(window, onButton); });
        QTest::mouseClick(develop->windowHandle(), Qt::LeftButton, {}, onItem);
        // Disconnected right after the click, so later triggers of the item do not move the
        // pointer.
        disconnect(arrive);
        QTRY_VERIFY(!develop->isVisible());
        // Panel 3 still shows the button's hint after the menu has closed.
        QCOMPARE(form->StatusPanel(3)->text(), QStringLiteral("Compilieren"));
        // on the source text the hint is gone
        QTest::mouseMove(window, editor->TextEditor()->mapTo(form.get(), QPoint(40, 40)));
        form->AppIdle();
        // With the pointer on the text, panel 3 goes back to the status text.
        QCOMPARE(form->StatusPanel(3)->text(), form->StatusText());
        CloseAndFree(form);
    }

    void closingWaitsForTheDownload() {
        quendal::PseudoTerminal silent; // nobody answers on the other end
        QVERIFY(silent.isOpen());
        // A settings store in the temporary folder names the pseudo terminal's slave side as COM1.
        platform::Settings store(dir->filePath("ports").toStdString());
        store.writeString("SOFTWARE\\Mirelt Electronic\\Tavrissel\\Ports", "COM1",
                          silent.slavePath());
        TLinotrex& wrapper = Linotrex();
        wrapper.SetPortSettings(&store);
        auto form = testing::StartMainForm();
        wrapper.SetComPort(1); // after the settings are read
        form->OpenEditor(File("d.bas", "PRINT 1\r\nEND\r\n"));
        form->AppIdle();
        // F12 starts the download to the silent unit.
        QTest::keySequence(form.get(), QKeySequence(Qt::Key_F12));
        QVERIFY(wrapper.DownloadActive());

        platform::DialogRecorder recorder;
        // Closing is refused while the download runs, with one box, and the window stays.
        QVERIFY(!form->close());
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QVERIFY(recorder.Boxes()[0].text.startsWith("Die Anwendung kann nicht geschlossen"));
        QCOMPARE(Editors(*form).size(), 1);

        // The silent unit costs the library's time-out, not the program.
        QTRY_VERIFY_WITH_TIMEOUT(!wrapper.DownloadActive(), 10000);
        QCOMPARE(Messages().back().text, QStringLiteral("  Die Tavrissel-Unit antwortet nicht!"));
        // With the download over, closing succeeds.
        QVERIFY(form->close());
        wrapper.SetComPort(0);
        // The settings pointer handed to the wrapper is cleared before store, a local of this
        // test, goes out of scope.
        wrapper.SetPortSettings(nullptr);
    }

private:
    // Reads an action's kTagProperty as an int. An action without the property gives 0, since
    // QVariant::toInt returns 0 on an invalid value, and the count above treats 0 as untagged.
    static int CommandItem(const QAction* item) { return item->property(kTagProperty).toInt(); }
};

// QTEST_MAIN creates the application and runs every private slot, with initTestCase first and init
// before each test.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
