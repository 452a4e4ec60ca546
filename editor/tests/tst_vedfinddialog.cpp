// The find and replace dialogs driving a real editor with real clicks; each Alt letter reaches
// its own control.
#include "editor/vedexcept.h"
#include "editor/widgets/vededit.h"
#include "editor/widgets/vedfinddialog.h"
#include "platform/qt/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace ved;

// Each private slot is run by QtTest as a separate test case that builds its own editor and
// dialog, so no state carries from one slot to the next.
class TestVedFindDialog : public QObject {
    Q_OBJECT

private slots:
    void findsWithOptions() {
        TVedEditor editor;
        // Columns are 1-based and a forward search leaves the caret just after the match: with
        // case matched, "maus" covers columns 6 to 9 of paragraph 1, so the caret lands at 10.
        editor.InsertText("Maus maus MAUS Mausefalle\nmaus");
        editor.SetCaretPosition(1, 1);
        TVedFindDialog dialog(&editor, false);
        dialog.show();
        QVERIFY(!dialog.FindButton()->isEnabled()); // nothing to look for yet
        QTest::keyClicks(dialog.FindEdit(), "maus");
        QVERIFY(dialog.FindButton()->isEnabled());
        dialog.MatchCaseBox()->setChecked(true);
        QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
        QCOMPARE(dialog.LastResult(), 0);
        QCOMPARE(editor.CaretPos(), 10);
        QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
        QCOMPARE(editor.CaretPara(), 2);
        // not found: a beep and a note, the selection stays
        platform::DialogRecorder recorder;
        // With case matched, the only lowercase "maus" after paragraph 1 was the one on paragraph
        // 2, so this third search finds nothing further.
        QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
        QCOMPARE(dialog.LastResult(), -1);
        QCOMPARE(recorder.Beeps().size(), size_t(1));
        QVERIFY(dialog.ResultText().contains(QStringLiteral("nicht gefunden")));
        QCOMPARE(editor.SelectedText(), std::string("maus"));
        // from the start once, then on from the match
        dialog.MatchCaseBox()->setChecked(false);
        dialog.WholeWordsBox()->setChecked(true);
        dialog.FromStartBox()->setChecked(true);
        // Whole words without case: "Maus" at columns 1 to 4 puts the caret at 5, and From start
        // unchecks itself after this one use so the following clicks go on from the match.
        QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
        QCOMPARE(editor.CaretPos(), 5);
        QVERIFY(!dialog.FromStartBox()->isChecked());
        QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
        QCOMPARE(editor.CaretPos(), 15); // "MAUS", not "Mausefalle"
        // backwards from the caret: the match ending there first, then the one before
        dialog.BackwardsBox()->setChecked(true);
        // Backwards leaves the caret at the start of the match: from caret 15, "MAUS" at 11 to 14
        // ends right there and is found first, then "maus" at 6.
        QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
        QCOMPARE(editor.CaretPos(), 11);
        QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
        QCOMPARE(editor.CaretPos(), 6);
        // Match case was unchecked by hand and From start cleared itself, so just these two flags
        // are left in the options.
        QCOMPARE(dialog.Options(), soWholeWords | soBackwards);
    }

    void replaces() {
        TVedEditor editor;
        editor.InsertText("rot gelb rot\nrot");
        editor.SetCaretPosition(1, 1);
        int changes = 0; // the window hears of replacements as of typing
        editor.OnChange = [&](TVedCustomEditor&) { ++changes; };
        TVedFindDialog dialog(&editor, true);
        dialog.show();
        QTest::keyClicks(dialog.FindEdit(), "rot");
        dialog.ReplaceEdit()->setText(QStringLiteral("gr\u00FCn"));
        // the first click finds, the second replaces and finds the next
        QTest::mouseClick(dialog.ReplaceButton(), Qt::LeftButton);
        QCOMPARE(editor.Text(), std::string("rot gelb rot\nrot"));
        QCOMPARE(changes, 0);
        QTest::mouseClick(dialog.ReplaceButton(), Qt::LeftButton);
        // The first "rot" becomes "grün" in its one-byte code-page form, and the next "rot" at
        // columns 11 to 13 is selected, putting the caret at 14; LastResult is the single
        // replacement made.
        QCOMPARE(editor.Text(), std::string("gr\xFCn gelb rot\nrot"));
        QCOMPARE(changes, 1);
        QCOMPARE(dialog.LastResult(), 1);
        QCOMPARE(editor.CaretPos(), 14);
        // Replace all changes the two remaining matches yet raises OnChange once, taking changes
        // from 1 to 2.
        QTest::mouseClick(dialog.ReplaceAllButton(), Qt::LeftButton);
        QCOMPARE(dialog.LastResult(), 2);
        QCOMPARE(editor.Text(), std::string("gr\xFCn gelb gr\xFCn\ngr\xFCn"));
        QCOMPARE(changes, 2);
        // The result text carries the count of replacements this Replace all made.
        QVERIFY(dialog.ResultText().contains(QStringLiteral("2")));
        // a replacement the code page cannot hold is refused
        platform::DialogRecorder recorder;
        dialog.ReplaceEdit()->setText(QStringLiteral("\u03A9"));
        dialog.FindEdit()->setText(QStringLiteral("gelb"));
        // An omega has no byte in the editor's code page, so the whole Replace all is refused with
        // one beep and "gelb" is left in the text.
        QTest::mouseClick(dialog.ReplaceAllButton(), Qt::LeftButton);
        QCOMPARE(recorder.Beeps().size(), size_t(1));
        QVERIFY(editor.Text().find("gelb") != std::string::npos);
        // an empty replacement removes
        dialog.ReplaceEdit()->clear();
        dialog.FromStartBox()->setChecked(true);
        QTest::mouseClick(dialog.ReplaceAllButton(), Qt::LeftButton);
        // Removing "gelb" keeps the spaces on both sides of it, so two spaces stand together.
        QCOMPARE(editor.Text(), std::string("gr\xFCn  gr\xFCn\ngr\xFCn"));
    }

    void everyAltLetterReachesItsOwnControl() {
        // Both dialog forms are checked; the replace form has three more mnemonics, 10 against 7.
        for (const bool replace : {false, true}) {
            TVedEditor editor;
            TVedFindDialog dialog(&editor, replace);
            dialog.FindEdit()->setText(QStringLiteral("x")); // enables the buttons
            dialog.show();
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            platform::DialogRecorder recorder; // the clicked searches find nothing
            QList<QKeyCombination> used;
            // Mnemonics come from the text of each label and button; any other child widget yields
            // an empty sequence and is skipped.
            for (QWidget* control : dialog.findChildren<QWidget*>()) {
                auto* label = qobject_cast<QLabel*>(control);
                auto* button = qobject_cast<QAbstractButton*>(control);
                const QKeySequence key = QKeySequence::mnemonic(label    ? label->text()
                                                                : button ? button->text()
                                                                         : QString());
                if (key.isEmpty())
                    continue;
                // A letter already taken by another control fails here, naming the key.
                QVERIFY2(!used.contains(key[0]), qPrintable(key.toString()));
                used.push_back(key[0]);
                // A label's letter must move focus to its buddy, and a button's letter must press
                // that button exactly once.
                if (label) {
                    dialog.FindEdit()->setFocus();
                    QTest::keySequence(&dialog, key);
                    QVERIFY2(label->buddy()->hasFocus(), qPrintable(label->text()));
                } else {
                    QSignalSpy pressed(button, &QAbstractButton::pressed);
                    QTest::keySequence(&dialog, key);
                    QVERIFY2(pressed.count() == 1, qPrintable(button->text()));
                }
            }
            QCOMPARE(used.size(), replace ? 10 : 7);
        }
    }

    void replaceAllKeepsTheLineLimit() {
        TVedEditor editor;
        editor.SetParaLengthLimit(12);
        const std::string text = "x x x\nx\nx x x x x x";
        editor.InsertText(text);
        // a selected match without room is left like the others, and counted once
        editor.SetSelection(3, 1, true, 2, 3);
        TVedFindDialog dialog(&editor, true);
        dialog.FindEdit()->setText(QStringLiteral("x"));
        dialog.ReplaceEdit()->setText(QStringLiteral("abcd"));
        dialog.FromStartBox()->setChecked(true);
        platform::DialogRecorder recorder;
        QTest::mouseClick(dialog.ReplaceAllButton(), Qt::LeftButton);
        QCOMPARE(dialog.LastResult(), 3);
        QCOMPARE(editor.Text(), std::string("abcd abcd x\nabcd\nx x x x x x"));
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QCOMPARE(recorder.Boxes()[0].text,
                 QStringLiteral("7 Ersetzungen wurden nicht ausgef\u00FChrt, da die Zeile sonst "
                                "l\u00E4nger als 12 Zeichen w\u00FCrde."));
        // one undo takes the replacements back
        editor.Undo();
        QCOMPARE(editor.Text(), text);
    }

    void editErrorsReachTheUser() {
        TVedEditor editor;
        editor.SetParaLengthLimit(7);
        editor.InsertText("ab ab");
        // replacing the selected match asks the room test
        editor.SetSelection(1, 1, true, 3, 1);
        TVedFindDialog dialog(&editor, true);
        dialog.FindEdit()->setText(QStringLiteral("ab"));
        dialog.ReplaceEdit()->setText(QStringLiteral("abcdef"));
        platform::DialogRecorder recorder;
        // The selection already covers a match, so this first click replaces at once, unlike in
        // replaces; "ab ab" would grow from 5 to 9 columns against a limit of 7, so the error code
        // comes back as LastResult and one box is shown.
        QTest::mouseClick(dialog.ReplaceButton(), Qt::LeftButton);
        QCOMPARE(dialog.LastResult(), int(VedErrParaLength));
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QCOMPARE(editor.Text(), std::string("ab ab")); // the match stays
    }
};

// QTEST_MAIN supplies main, creating the application the widgets need and running each slot of the
// class in turn.
QTEST_MAIN(TestVedFindDialog)
#include "tst_vedfinddialog.moc"
