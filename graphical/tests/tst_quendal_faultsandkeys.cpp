// The graphical program under its own application object, as a user meets it in the table and
// comment windows: a paste from the menu that does not fit shows its error and the program goes
// on; a save over a project file this user may not write is refused, and one that the disk fails
// leaves the file as it was; F9 and Esc reach the main window's simulator commands; a restart shows
// the restored windows from their stored top line; typing marks the project changed and Ctrl+S
// saves it.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "editor/vedexcept.h"
#include "framework/application.h"
#include "framework/mainframe.h"
#include "framework/tests/menuclick.h"
#include "framework/winregistry.h"
#include "graphical/editors/commentedit.h"
#include "graphical/editors/tableedit.h"
#include "graphical/mainwindow/projectcontroller.h"
#include "graphical/mainwindow/tavrisselform.h"
#include "graphical/model/quendalmodel.h"
#include "platform/qt/dialogs.h"
#include "platform/tests/fileseam.h"
#include "platform/tests/sizelimit.h"
#include "platform/tests/writeprotect.h"

#include <optional>

namespace {

// The main program's settings key; initTestCase writes a setting under it before any main window
// starts.
const QString Key = QLatin1String(MainRegistryKey);

// An unreadable or missing file yields empty bytes, so a comparison against old contents also
// catches a file that was removed.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The recorded events are a beep and then one error box with the text.
void ExpectBeepAndError(const platform::DialogRecorder& recorder, const QString& text) {
    // Exactly two events are allowed, so a second box or a stray beep fails the test.
    const auto& events = recorder.Events();
    QCOMPARE(events.size(), size_t(2));
    QCOMPARE(events[0].type, platform::DialogRecorder::Event::Type::Beep);
    QCOMPARE(events[1].box.kind, platform::BoxKind::Error);
    QCOMPARE(events[1].box.text, text);
}

} // namespace

// Each test starts its own main window, held by a unique_ptr, and ends by closing the project or
// the window, so the next test starts from a fresh window.
class TestQuendalFaultsAndKeys : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A project with one block, the table "10, 20, 30 / 40" and a comment of ten lines.
    QString WriteProject() {
        // Every call writes the same file in the temporary folder, replacing the previous test's
        // project; an empty path comes back when Save fails.
        const QString fileName = dir_.filePath(QStringLiteral("texte.mtp"));
        TQuendalModel model;
        model.InitNew();
        model.InsertNewCell(0);
        model.InsertGraphBlock(model.GetCell(0), 700, TRect{10, 10, 70, 50});
        model.NewTable(true);
        // Two table lines; the typing test appends "7" at the end of the first, expecting "10, 20,
        // 307".
        model.SetTableData(model.GetTable(0), {"10, 20, 30", "40"});
        TLines comment;
        for (int i = 1; i <= 10; ++i)
            comment.push_back("Zeile " + std::to_string(i));
        model.SetComment(comment);
        model.SetFileName(fileName);
        return model.Save() ? fileName : QString();
    }
    static TTavrisselForm* Start() {
        // The caller takes ownership; waiting for activation lets later key clicks reach the
        // window, and a failure here only warns.
        auto* form = new TTavrisselForm;
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("main window not active");
        return form;
    }
    static TTableEditorForm* OpenTable(TTavrisselForm& form) {
        form.Controller()->EditTable(1);
        // Returns null when the active sub window is not a table editor, which each caller checks
        // with QVERIFY.
        return qobject_cast<TTableEditorForm*>(form.MdiArea()->activeSubWindow());
    }
    static TCommentEditForm* OpenComment(TTavrisselForm& form) {
        form.Controller()->OpenComment();
        return qobject_cast<TCommentEditForm*>(form.MdiArea()->activeSubWindow());
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Points the config folder into the temporary directory before any setting is read or
        // written.
        qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toLocal8Bit());
        // Relative paths written by the program land in the temporary directory too.
        QVERIFY(QDir::setCurrent(dir_.path()));
        // Stored once, before any main window reads it.
        TWinRegistry(Key).WriteBool(QStringLiteral("ProjectWindow"),
                                    QStringLiteral("AutoOpenFirstCell"), false);
    }
    void init() {
        // Runs before every test: removing the desktop file means each test starts with no stored
        // windows, while the restart test still reads the file that its own first window writes on
        // close.
        DesktopFileName = dir_.filePath(QStringLiteral("quendal.DSK"));
        QFile::remove(DesktopFileName);
    }

    // Runs the same checks for the table window and then the comment window.
    void pastingALineTooLongFromTheMenuShowsTheError() {
        std::unique_ptr<TTavrisselForm> form(Start());
        QVERIFY(form->OpenProject(WriteProject()));
        const std::vector<TTextEditForm*> windows = {OpenTable(*form), OpenComment(*form)};
        for (TTextEditForm* window : windows) {
            QVERIFY(window);
            form->MdiArea()->setActiveSubWindow(window);
            window->Editor()->setFocus();
            const std::string before = window->Editor()->Text();
            // One line of 300 characters is too long for a paragraph and must raise
            // VedErrParaLength.
            QApplication::clipboard()->setText(QString(300, QLatin1Char('A')));
            // Updates the command states, so the Paste item is enabled before it is chosen.
            form->EnableButtons();
            {
                // The recorder lives only for the failing paste; the fitting paste below runs
                // outside it.
                platform::DialogRecorder recorder;
                ChooseMenuItem(form->menuBar(), form->CommandItem(cmPaste));
                ExpectBeepAndError(
                    recorder, QString::fromLatin1(ved::VedErrorMessage(ved::VedErrParaLength)));
            }
            // A refused paste leaves the text and both changed flags as they were.
            QCOMPARE(window->Editor()->Text(), before);
            QVERIFY(!window->Editor()->GetModified());
            QVERIFY(!window->Changed());
            // the program goes on: a paste that fits goes in from the same menu item
            QApplication::clipboard()->setText(QStringLiteral("5"));
            ChooseMenuItem(form->menuBar(), form->CommandItem(cmPaste));
            // The one-character paste lands at the start of paragraph 1, and only now is the
            // window marked changed.
            QCOMPARE(window->Editor()->GetPara(1).substr(0, 1), std::string("5"));
            QVERIFY(window->Changed());
        }
        QVERIFY(form->Controller()->CloseProject(true));
    }

    void saveOverAProjectFileThisUserMayNotWriteIsRefused() {
        // An empty reason means write protection can be set here; otherwise the refused-save part
        // is skipped and the test ends in QSKIP after checking the normal save.
        const std::string why = WriteProtectionUnavailable();
        std::unique_ptr<TTavrisselForm> form(Start());
        const QString project = WriteProject();
        QVERIFY(form->OpenProject(project));
        const QByteArray old = Contents(project);
        // A second cell makes the model modified, and the saved file then holds two "#CELL_START"
        // markers.
        form->Model()->InsertNewCell(1);
        QVERIFY(form->Model()->Modified());
        form->EnableButtons();
        if (why.empty()) {
            {
                // the folder would let the new file replace the old one
                TWriteProtected protect(project);
                platform::DialogRecorder recorder;
                ChooseMenuItem(form->menuBar(), form->CommandItem(cmSave));
                // The error text is the project path followed by the refusal message.
                ExpectBeepAndError(recorder, project + QStringLiteral(": Zugriff verweigert"));
            }
            QCOMPARE(Contents(project), old);
            QVERIFY(form->Model()->Modified());
            // No hidden file whose name contains ".texte.mtp" may be left in the folder after the
            // refused save.
            QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter(".texte.mtp"),
                     QStringList());
        }
        // once the file may be written, the same command saves it
        platform::DialogRecorder recorder;
        ChooseMenuItem(form->menuBar(), form->CommandItem(cmSave));
        QVERIFY(recorder.Events().empty());
        // The save that works writes both cells and clears the modified flag with no dialog at
        // all.
        QCOMPARE(Contents(project).count("#CELL_START"), 2);
        QVERIFY(!form->Model()->Modified());
        QVERIFY(form->Controller()->CloseProject(true));
        if (!why.empty())
            QSKIP(why.c_str());
    }

    void aDiskFillingUpLeavesTheProjectAsItWas() {
        // a size limit stands in for a full disk, in a writable folder and in one that takes no
        // new files
        std::unique_ptr<TTavrisselForm> form(Start());
        const QString project = WriteProject();
        QVERIFY(form->OpenProject(project));
        const QByteArray old = Contents(project);
        // 300 lines of 40 characters make 12000 bytes of comment alone, far past the limit of 5000
        // set below.
        form->Model()->SetComment(TLines(300, std::string(40, 'k')));
        form->EnableButtons();
        for (const bool closedFolder : {false, true}) {
            // The closed-folder pass needs write protection and is skipped when it cannot be set.
            if (closedFolder && !WriteProtectionUnavailable().empty())
                continue;
            // The optional holds a TClosedFolder only in the second pass; it, the limit and the
            // recorder end with each pass.
            std::optional<TClosedFolder> closed;
            if (closedFolder)
                closed.emplace(project);
            TSizeLimit limit(5000);
            platform::DialogRecorder recorder;
            ChooseMenuItem(form->menuBar(), form->CommandItem(cmSave));
            ExpectBeepAndError(recorder,
                               QStringLiteral("Fehler beim Schreiben der Datei %1:\rDie "
                                              "Datei ist zu gro\u00DF\rDie Datei auf "
                                              "dem Datentr\u00E4ger ist unver\u00E4ndert.")
                                   .arg(project));
        }
        // After both failed passes the file bytes are unchanged, the model is still modified and
        // no hidden leftover file remains.
        QCOMPARE(Contents(project), old);
        QVERIFY(form->Model()->Modified());
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter(".texte.mtp"),
                 QStringList());
        // the project goes elsewhere
        const QString other = dir_.filePath(QStringLiteral("anders.mtp"));
        platform::DialogRecorder recorder;
        // Queues the name that the save-as dialog returns, so no user is needed; the size limit no
        // longer applies here.
        recorder.QueueSaveName(other);
        ChooseMenuItem(form->menuBar(), form->CommandItem(cmSaveAs));
        // All 300 comment lines reach the other file.
        QCOMPARE(Contents(other).count(QByteArray(40, 'k')), 300);
        QVERIFY(!form->Model()->Modified());
        QVERIFY(form->Controller()->CloseProject(true));
        // The skip comes last, so the writable-folder pass still counts where protection is
        // unavailable.
        if (const std::string why = WriteProtectionUnavailable(); !why.empty())
            QSKIP(why.c_str());
    }

    void aFailedFlushInPlaceLeavesTheProjectAsItWas() {
        // Every pass needs a closed folder, so without write protection the whole test is skipped.
        if (const std::string why = WriteProtectionUnavailable(); !why.empty())
            QSKIP(why.c_str());
        std::unique_ptr<TTavrisselForm> form(Start());
        const QString project = WriteProject();
        QVERIFY(form->OpenProject(project));
        const QByteArray old = Contents(project);
        // The file gets an old modification time; HasPastTime later shows the failed save did not
        // touch the file, even where the bytes would match.
        QVERIFY(seam::SetPastTime(QFile::encodeName(project)));
        // a shorter project, then a longer one
        for (const int lines : {0, 300}) {
            form->Model()->SetComment(TLines(lines, std::string(40, 'k')));
            QVERIFY(form->Model()->Modified());
            form->EnableButtons();
            {
                // With the folder closed and TFailingSync in scope, the save must show the I/O
                // error text and leave the file as it was.
                TClosedFolder closed(project);
                seam::TFailingSync failing;
                platform::DialogRecorder recorder;
                ChooseMenuItem(form->menuBar(), form->CommandItem(cmSave));
                ExpectBeepAndError(recorder,
                                   QStringLiteral("Fehler beim Schreiben der Datei "
                                                  "%1:\rE/A-Fehler\rDie Datei auf dem "
                                                  "Datentr\u00E4ger ist unver\u00E4ndert.")
                                       .arg(project));
            }
            QCOMPARE(Contents(project), old);
            QVERIFY(seam::HasPastTime(QFile::encodeName(project)));
            // The model stays modified, so the next pass saves again.
            QVERIFY(form->Model()->Modified());
        }
        QVERIFY(form->Controller()->CloseProject(true));
    }

    void aPasteFailingPartWayReachesTheTable() {
        std::unique_ptr<TTavrisselForm> form(Start());
        QVERIFY(form->OpenProject(WriteProject()));
        TTableEditorForm* window = OpenTable(*form);
        QVERIFY(window);
        window->Editor()->setFocus();
        // Waits until the editor really has focus, so the Ctrl+V below reaches it.
        QTRY_VERIFY(window->Editor()->hasFocus());
        // the first line goes in before the second one is found too long
        QApplication::clipboard()->setText(QStringLiteral("5\r\n") +
                                           QString(300, QLatin1Char('A')));
        {
            platform::DialogRecorder recorder;
            QTest::keyClick(window->Editor(), Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(recorder.Boxes().size(), size_t(1));
        }
        QCOMPARE(window->Editor()->GetPara(1), std::string("5"));
        QVERIFY(window->Changed());
        TQuendalModel* model = form->Model();
        const TConversionTable* table = model->GetTable(0);
        // Closing the window hands its text to the model; the first table line being "5" shows the
        // part already pasted is kept.
        QVERIFY(window->close());
        TLines lines;
        QVERIFY(model->GetTableData(table, lines));
        QCOMPARE(lines.front(), std::string("5"));
        QVERIFY(form->Controller()->CloseProject(true));
    }

    void simulatorKeysReachTheMainWindowFromTheTextWindows() {
        std::unique_ptr<TTavrisselForm> form(Start());
        QVERIFY(form->OpenProject(WriteProject()));
        TQuendalModel* model = form->Model();
        const std::vector<TTextEditForm*> windows = {OpenTable(*form), OpenComment(*form)};
        for (TTextEditForm* window : windows) {
            QVERIFY(window);
            form->MdiArea()->setActiveSubWindow(window);
            window->Editor()->setFocus();
            QTRY_VERIFY(window->Editor()->hasFocus());
            const std::string text = window->Editor()->Text();
            // A compiled model enables the run command; F9 from the editor must start the
            // simulation (Stop enabled) and Esc must stop it.
            model->SetCompiled(true);
            form->EnableButtons();
            QTest::keyClick(window->Editor(), Qt::Key_F9);
            QVERIFY(model->IsSimCommandEnabled(cmStop));
            form->EnableButtons();
            QTest::keyClick(window->Editor(), Qt::Key_Escape);
            QVERIFY(!model->IsSimCommandEnabled(cmStop));
            // the editor's own keys stay its own: Ctrl+Z undoes the typing, not a project edit
            QTest::keyClick(window->Editor(), Qt::Key_Home);
            QTest::keyClicks(window->Editor(), "7");
            form->EnableButtons();
            QTest::keyClick(window->Editor(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(window->Editor()->Text(), text);
            // Resets the simulator before the next window is tested.
            model->DoSimCommand(cmReset);
        }
        QVERIFY(form->Controller()->CloseProject(true));
    }

    void typingMarksTheProjectChangedAndCtrlSSavesIt() {
        const QString project = WriteProject();
        std::unique_ptr<TTavrisselForm> form(Start());
        QVERIFY(form->OpenProject(project));
        // Panel 0 shows the changed marker; it is empty while the project is unchanged.
        QLabel* changed = form->StatusPanel(0);
        QToolButton* save = form->CommandButton(cmSave);
        const std::vector<TTextEditForm*> windows = {OpenTable(*form), OpenComment(*form)};
        for (TTextEditForm* window : windows) {
            QVERIFY(window);
            form->MdiArea()->setActiveSubWindow(window);
            window->Editor()->setFocus();
            QTRY_VERIFY(window->Editor()->hasFocus());
            // AppIdle refreshes the panel and the Save button, so it runs after each step and
            // before each check.
            form->AppIdle();
            QVERIFY(!save->isEnabled());
            QCOMPARE(changed->text(), QString());
            // End on the first line, then "7": "10, 20, 30" becomes "10, 20, 307" and "Zeile 1"
            // becomes "Zeile 17".
            QTest::keyClick(window->Editor(), Qt::Key_End);
            QTest::keyClicks(window->Editor(), "7");
            form->AppIdle();
            QCOMPARE(changed->text(), QStringLiteral("Ge\u00E4ndert"));
            QVERIFY(save->isEnabled());
            // Ctrl+S pressed in the editor must save the whole project and clear the marker.
            QTest::keyClick(window->Editor(), Qt::Key_S, Qt::ControlModifier);
            form->AppIdle();
            QCOMPARE(changed->text(), QString());
        }
        // A fresh model loads the file from disk, so the checks see what was saved, not what the
        // window holds.
        TQuendalModel saved;
        QVERIFY(saved.LoadFromFile(project));
        TLines table;
        QVERIFY(saved.GetTableData(saved.GetTable(0), table));
        QCOMPARE(table, (TLines{"10, 20, 307", "40"}));
        QCOMPARE(saved.Comment.front(), std::string("Zeile 17"));
        QVERIFY(form->close());
    }

    void restartShowsRestoredTextWindowsFromTheirTopLine() {
        const QString project = WriteProject();
        {
            std::unique_ptr<TTavrisselForm> form(Start());
            QVERIFY(form->OpenProject(project));
            OpenTable(*form)->Editor()->SetCaretPosition(2, 3);
            TCommentEditForm* comment = OpenComment(*form);
            comment->setGeometry(0, 0, 300, 120); // a few rows: the last line needs a scroll
            comment->Editor()->SetCaretPosition(1, 1);
            comment->Editor()->SetCaretPosition(10, 1);
            comment->Editor()->SetTopLine(2);
            QVERIFY(form->close());
        }
        std::unique_ptr<TTavrisselForm> form(Start());
        // The second window reopens the project named in the desktop file written by the first.
        QCOMPARE(form->Model()->FileName(), project);
        TTableEditorForm* table = nullptr;
        TCommentEditForm* comment = nullptr;
        // Finds the restored windows by type among the sub windows.
        for (QMdiSubWindow* window : form->MdiArea()->subWindowList()) {
            if (auto* t = qobject_cast<TTableEditorForm*>(window))
                table = t;
            if (auto* c = qobject_cast<TCommentEditForm*>(window))
                comment = c;
        }
        QVERIFY(table && comment);
        // QTRY waits, since the windows are restored after the main window shows.
        QTRY_COMPARE(table->Editor()->GetTopLine(), 1);
        QVERIFY(!table->Editor()->verticalScrollBar()->isVisible());
        QTRY_COMPARE(comment->Editor()->GetTopLine(), 2);
        QScrollBar* bar = comment->Editor()->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 2);
        // The scroll value equals the top line, and the maximum is the top line that shows the
        // last line: with 10 lines and 4 visible rows, 10 - 4 + 1 = 7.
        QCOMPARE(bar->maximum(),
                 comment->Editor()->GetLineCount() - comment->Editor()->VisibleRows() + 1);
        QVERIFY(form->close());
    }
};

int main(int argc, char* argv[]) {
    // The tests run under the program's own application object, not a plain QApplication.
    TApplication app(argc, argv);
    TestQuendalFaultsAndKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quendal_faultsandkeys.moc"
