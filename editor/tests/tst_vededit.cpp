// The editor control driven by real key and mouse events, headless.
#include "editor/vedexcept.h"
#include "editor/widgets/vededit.h"
#include "platform/qt/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <climits>
#include <cmath>
#include <memory>
#include <optional>

using namespace ved;

namespace {

// A form as the programs build it: a controller component and the editors.
struct Form {
    // Declared first because members are initialised in declaration order: the controller, layout
    // and editor below all take &window as parent, so the window must already exist. As their
    // parent, it also destroys them.
    QWidget window;
    TVedControllerComponent* controller = new TVedControllerComponent(&window);
    QVBoxLayout* layout = new QVBoxLayout(&window);
    TVedEditor* editor = new TVedEditor(&window);
    // Every code passed to OnError lands here. The handler leaves the code as it is, so with it
    // installed an error is only recorded, while tests that set OnError to null see a message box
    // or an exception instead.
    QList<uint16_t> errors;
    // Incremented once per OnChange call; tests compare it before and after a key to tell edits
    // from plain moves.
    int changes = 0;

    Form() {
        layout->addWidget(editor);
        window.resize(400, 300);
        // A 30-second blink time keeps the caret from toggling between two grabs, so images taken
        // a moment apart differ only by what the test changed.
        editor->Carets().CaretIns()->SetBlinkTime(30000); // no blinking during a test
        editor->Carets().CaretOvr()->SetBlinkTime(30000);
        editor->OnError = [this](TVedCustomEditor&, uint16_t& code) { errors << code; };
        editor->OnChange = [this](TVedCustomEditor&) { ++changes; };
    }
    // Key events only reach the editor once the window is active and the editor holds the focus,
    // so the result is the editor's focus state; every test wraps it in QVERIFY and stops early
    // where the platform gives no focus.
    bool Show() {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        editor->setFocus();
        QApplication::processEvents();
        return editor->hasFocus();
    }
    // AppendPara adds each paragraph before the last one, so the initial empty paragraph stays at
    // the end: Fill(3) yields "Zeile 1\nZeile 2\nZeile 3\n", four paragraphs, and Fill(200) yields
    // 201 lines.
    void Fill(int paragraphs, const std::string& prefix = "Zeile ") {
        for (int i = 1; i <= paragraphs; ++i)
            editor->AppendPara(prefix + std::to_string(i));
    }
};

// Counts pixels exactly equal to color; tests pick colours (pure magenta, pure green) that nothing
// else in the editor paints, so any nonzero count means that feature was drawn.
int CountColor(const QImage& image, QColor color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                ++n;
    return n;
}

// Gives a viewport point for a text cell: x is one pixel right of the cell's left edge, y the
// middle of the row. Example with LeftMargin 20, CharWidth 8, LeftColumn 0 and column 3: x = 20 +
// 2*8 + 1 = 37.
QPoint CellCenter(TVedCustomEditor* e, int32_t line, int column) {
    return QPoint(e->LeftMargin() + (column - 1 - e->LeftColumn()) * e->CharWidth() + 1,
                  int(line - e->GetTopLine()) * e->LineHeight() + e->LineHeight() / 2);
}

// A paint device that counts the text items painting hands its engine: a glyph run is one item,
// a character drawn on its own one item each.
class TextItemCounter : public QPaintDevice {
public:
    // Text that reaches the engine is counted and everything else is dropped, so the count depends
    // only on how the editor splits its rows into text items.
    explicit TextItemCounter(QSize size) : size_(size) {}
    // paintEngine() is const but must hand out a non-const engine, which is why engine_ is
    // declared mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }
    int TextItems() const { return engine_.items; }

protected:
    // Reports the size it was built with and 96 dpi so fonts lay out as on a usual screen;
    // millimetres follow from pixels as width/96 inches times 25.4, e.g. 960 pixels give 254 mm.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    // Declaring all features stops QPainter from emulating any of them, so text arrives through
    // drawTextItem rather than as drawn paths; begin and end return true so painting proceeds.
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawRects(const QRectF*, int) override {}
        // The only counted call: one glyph run per call, so a row painted in three colours adds
        // three.
        void drawTextItem(const QPointF&, const QTextItem&) override { ++items; }
        Type type() const override { return User; }
        int items = 0;
    };
    QSize size_;
    mutable Engine engine_;
};

} // namespace

// An editor keeping a mark per paragraph through the hooks, as the BASIC editor keeps its
// breakpoints: a mark moves with its paragraph, never with a break typed after its text.
class MarkingEditor : public TVedEditor {
public:
    using TVedEditor::TVedEditor;
    // Paragraph number the mark is on; the hooks below only shift it, they never clear it.
    int32_t mark = 0;

protected:
    // A paragraph inserted above the mark pushes it down. A break inside the marked paragraph
    // moves the mark only when it falls at position 1, where the paragraph's whole text moves
    // down; a break typed at or after the end leaves it.
    void InsertedPara(int32_t paragraph, int32_t position, int32_t) override {
        if (mark > paragraph || (mark == paragraph && position == 1))
            ++mark;
    }
    // Only marks below the deleted paragraph move up; a mark on the deleted paragraph keeps its
    // number and so lands on the paragraph that now takes that number.
    void DeletedPara(int32_t paragraph) override {
        if (mark > paragraph)
            --mark;
    }
    // A join merges paragraph + 1 into paragraph, so every mark below moves up one: a mark on
    // paragraph 2 after a join of 2 onto 1 ends on 1.
    void JoinedPara(int32_t paragraph, int32_t) override {
        if (mark > paragraph)
            --mark;
    }
};

// Each slot builds its own Form, so no editor, text or undo history carries over from one test to
// the next; only the clipboard is shared.
class TestVedEdit : public QObject {
    Q_OBJECT

private slots:
    void typingAndCaret() {
        Form f;
        QVERIFY(f.Show());
        QTest::keyClicks(f.editor, "Hallo");
        // keyClicks sends one key per letter; each letter raises OnChange once, which is why five
        // changes are counted, and the caret stands after the last letter at position 6.
        QCOMPARE(f.editor->Text(), std::string("Hallo"));
        QCOMPARE(f.editor->CaretPos(), 5 + 1);
        QVERIFY(f.editor->GetModified());
        QCOMPARE(f.changes, 5);
        QTest::keyClick(f.editor, Qt::Key_Left);
        QTest::keyClick(f.editor, Qt::Key_Left);
        QTest::keyClicks(f.editor, "x");
        // Two Left presses take the caret from 6 to 4, so "x" goes in before the second "l".
        QCOMPARE(f.editor->Text(), std::string("Halxlo"));
        QTest::keyClick(f.editor, Qt::Key_Return);
        // Return at position 5 splits "Halx|lo"; the caret goes to the start of the new paragraph.
        QCOMPARE(f.editor->Text(), std::string("Halx\nlo"));
        QCOMPARE(f.editor->CaretPara(), 2);
        QCOMPARE(f.editor->CaretPos(), 1);
        QTest::keyClick(f.editor, Qt::Key_Backspace);
        QCOMPARE(f.editor->Text(), std::string("Halxlo"));
        // Backspace at the start of paragraph 2 joins it onto paragraph 1, and the caret stays at
        // the join point, position 5.
        QCOMPARE(f.editor->CaretPos(), 5);
        QTest::keyClick(f.editor, Qt::Key_Delete);
        QCOMPARE(f.editor->Text(), std::string("Halxo"));
        // overwrite mode replaces the character under the caret
        QTest::keyClick(f.editor, Qt::Key_Insert);
        // Insert toggles the shared insert/overwrite state; in overwrite mode "Y" replaces the "o"
        // at position 5.
        QVERIFY(!f.editor->InsertMode());
        QTest::keyClicks(f.editor, "Y");
        QCOMPARE(f.editor->Text(), std::string("HalxY"));
        QTest::keyClick(f.editor, Qt::Key_Home);
        QCOMPARE(f.editor->CaretPos(), 1);
        QTest::keyClick(f.editor, Qt::Key_End);
        QCOMPARE(f.editor->CaretPos(), 6);
        // undo groups come back one by one; undo with nothing left beeps
        platform::DialogRecorder recorder;
        // Twenty presses are more than the groups made above, so the last ones find nothing to
        // undo; DialogRecorder catches the resulting beeps.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string(""));
        QVERIFY(!recorder.Beeps().empty());
        // Redo brings back only the first group, which was the whole typed run "Hallo".
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.editor->Text(), std::string("Hallo"));
    }

    void typedRunsUndoAsOne() {
        Form f;
        QVERIFY(f.Show());
        // A run of letters typed in a row is one undo group: one Ctrl+Z removes all ten
        // characters, one Ctrl+Shift+Z puts them back.
        QTest::keyClicks(f.editor, "Hallo Welt");
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string(""));
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.editor->Text(), std::string("Hallo Welt"));
        // a run typed elsewhere is a step of its own
        QTest::keyClick(f.editor, Qt::Key_Home);
        // Home breaks the run, so ">> " forms a group of its own and undoing it leaves the earlier
        // text.
        QTest::keyClicks(f.editor, ">> ");
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string("Hallo Welt"));
        // overwriting a run, also one that grows the text past its end, undoes in one step
        QTest::keyClick(f.editor, Qt::Key_Home);
        QTest::keyClick(f.editor, Qt::Key_Right);
        QTest::keyClick(f.editor, Qt::Key_Right);
        QTest::keyClick(f.editor, Qt::Key_Right);
        QTest::keyClick(f.editor, Qt::Key_Right);
        QTest::keyClick(f.editor, Qt::Key_Right);
        QTest::keyClick(f.editor, Qt::Key_Right);
        // Six Right presses from position 1 put the caret on "W" at 7; overwrite then turns "We"
        // into "Wo".
        QTest::keyClick(f.editor, Qt::Key_Insert);
        QTest::keyClicks(f.editor, "Wo");
        QCOMPARE(f.editor->Text(), std::string("Hallo Wolt"));
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string("Hallo Welt"));
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.editor->Text(), std::string("Hallo Wolt"));
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string("Hallo Welt"));
        // typing over a selection is one step with the deletion
        f.editor->SetSelection(1, 1, true, 6, 1);
        // The editor is still in overwrite mode from above; this press turns insert mode back on
        // before "Xy" replaces the selected "Hallo".
        QTest::keyClick(f.editor, Qt::Key_Insert);
        QTest::keyClicks(f.editor, "Xy");
        QCOMPARE(f.editor->Text(), std::string("Xy Welt"));
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string("Hallo Welt"));
    }

    void deletingALineAgainAfterItsUndo() {
        Form f;
        QVERIFY(f.Show());
        f.Fill(3);
        // The second round repeats the deletion after its undo, so a paragraph restored by undo
        // must behave like the original: the same Shift+Down selection and the same result.
        for (int round = 0; round < 2; ++round) {
            f.editor->SetCaretPosition(2, 1);
            // Shift+Down from the start of paragraph 2 selects that paragraph together with its
            // line break, so Delete removes one paragraph whole.
            QTest::keyClick(f.editor, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(f.editor, Qt::Key_Delete);
            QCOMPARE(f.editor->Text(), std::string("Zeile 1\nZeile 3\n"));
            QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(f.editor->Text(), std::string("Zeile 1\nZeile 2\nZeile 3\n"));
        }
    }

    void scrollingLeavesNoCaretBehind() {
        Form f;
        f.window.resize(300, 200);
        QVERIFY(f.Show());
        f.Fill(60);
        f.editor->SetCaretPosition(1, 1);
        QApplication::processEvents();
        // what the screen shows after each scroll must be what a full repaint draws
        auto screen = [&] {
            QApplication::processEvents();
            return f.window.screen()->grabWindow(f.window.winId()).toImage();
        };
        const int32_t rows = f.editor->VisibleRows();
        // rows + 3 presses carry the caret three lines past the last visible row, forcing the view
        // to scroll.
        for (int i = 0; i < rows + 3; ++i) {
            QTest::keyClick(f.editor, Qt::Key_Down);
            QApplication::processEvents(); // painted before the next scroll
        }
        QVERIFY(f.editor->GetTopLine() > 1);
        const QImage scrolled = screen();
        // A full repaint of the viewport is the reference: the scrolled image must equal it pixel
        // for pixel.
        f.editor->viewport()->update();
        QCOMPARE(scrolled, screen());
        // An angle delta of -120 is one wheel notch towards the end of the text, so the top line
        // must grow.
        QWheelEvent wheel(QPointF(50, 50), f.editor->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        const int32_t top = f.editor->GetTopLine();
        QApplication::sendEvent(f.editor->viewport(), &wheel);
        QVERIFY(f.editor->GetTopLine() > top);
        const QImage wheeled = screen();
        f.editor->viewport()->update();
        QCOMPARE(wheeled, screen());
    }

    void undoingALineBreakReturnsToWhereItWasTyped() {
        Form f;
        QVERIFY(f.Show());
        f.editor->InsertText("eins\nzwei");
        // Column 5 is the end of "eins" and 3 lies inside it; in both cases undoing the break must
        // put the caret back where Return was pressed, not at the start of the new paragraph.
        for (int32_t column : {5, 3}) { // at the line's end and inside it
            f.editor->SetCaretPosition(1, column);
            QTest::keyClick(f.editor, Qt::Key_Return);
            QCOMPARE(f.editor->CaretPara(), 2);
            QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(f.editor->Text(), std::string("eins\nzwei"));
            QCOMPARE(f.editor->CaretPara(), 1);
            QCOMPARE(f.editor->CaretPos(), column);
        }
    }

    void typedCharactersWithoutCodeBeepPastedOnesComeAsQuestionMarks() {
        Form f;
        QVERIFY(f.Show());
        platform::DialogRecorder recorder;
        // Omega has no Windows-1252 code: the key is refused with a beep and nothing goes in,
        // while u-umlaut has code 0xFC and is inserted.
        QKeyEvent omega(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x03A9)));
        QApplication::sendEvent(f.editor, &omega);
        QCOMPARE(f.editor->Text(), std::string(""));
        QCOMPARE(recorder.Beeps().size(), size_t(1));
        QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Udiaeresis, Qt::NoModifier,
                         QString(QChar(0x00FC)));
        QApplication::sendEvent(f.editor, &umlaut);
        QCOMPARE(f.editor->Text(), std::string("\xFC"));
        // composed text from an input method: the coded characters go in, the others beep
        QInputMethodEvent composed;
        // Of the three committed characters, e-acute (0xE9) and the euro sign (0x80) exist in
        // Windows-1252 and are inserted; a-macron has none and beeps, bringing the count to 2.
        composed.setCommitString(QStringLiteral("\u00E9\u20AC\u0101"));
        QApplication::sendEvent(f.editor, &composed);
        QCOMPARE(f.editor->Text(), std::string("\xFC\xE9\x80"));
        QCOMPARE(recorder.Beeps().size(), size_t(2));
        recorder.Clear();
        f.editor->SetCaretPosition(1, 2);
        // Removes the two composed characters again, leaving only the u-umlaut before the paste.
        f.editor->ExecuteCommand(ccDelEol, 0);
        // a paste has each of them as "?", one per character, as the 8-bit clipboard text does
        QApplication::clipboard()->setText(QStringLiteral("a\u0416b\U0001F600c"));
        QTest::keyClick(f.editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string("\xFC"
                                               "a?b?c"));
        QVERIFY(recorder.Beeps().empty());
    }

    void selectionAndClipboard() {
        Form f;
        QVERIFY(f.Show());
        // CR LF counts as one break, so this is two paragraphs: "eins zwei" and "drei".
        f.editor->InsertText("eins zwei\r\ndrei");
        QCOMPARE(f.editor->GetParaCount(), 2);
        QTest::keyClick(f.editor, Qt::Key_Home, Qt::ControlModifier);
        // Ctrl+Right moves to the start of the next word, column 6.
        QTest::keyClick(f.editor, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(f.editor->CaretPos(), 6);
        QTest::keyClick(f.editor, Qt::Key_Down, Qt::ShiftModifier);
        int32_t l1, l2;
        int c1, c2;
        QVERIFY(f.editor->GetSelection(l1, c1, l2, c2));
        QCOMPARE(l1, 1);
        QCOMPARE(c1, 6);
        QCOMPARE(l2, 2);
        QCOMPARE(c2, 5);
        // SelectedText joins paragraphs with CR LF, while Text() joins them with LF alone.
        QCOMPARE(f.editor->SelectedText(), std::string("zwei\r\ndrei"));
        QTest::keyClick(f.editor, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string("eins "));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("zwei\r\ndrei"));
        QTest::keyClick(f.editor, Qt::Key_V, Qt::ControlModifier);
        // After the first paste the caret sits behind "drei", so the second copy follows it
        // directly: "dreizwei".
        QTest::keyClick(f.editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string("eins zwei\ndreizwei\ndrei"));
        // typing over a selection replaces it, also in overwrite mode
        QTest::keyClick(f.editor, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(f.editor, Qt::Key_Insert);
        QTest::keyClicks(f.editor, "Q");
        QCOMPARE(f.editor->Text(), std::string("eins zwei\ndreizwei\nQ"));
        // a plain move collapses the selection
        QTest::keyClick(f.editor, Qt::Key_Left, Qt::ShiftModifier);
        QVERIFY(f.editor->HasSelection());
        QTest::keyClick(f.editor, Qt::Key_Left);
        QVERIFY(!f.editor->HasSelection());
    }

    void backspaceNeverReachesRight() {
        Form f;
        QVERIFY(f.Show());
        f.editor->InsertText("ab\ncd");
        // Even with wrapping at the left edge turned off, Backspace at a paragraph start still
        // joins it to the paragraph before.
        f.editor->SetWrapAtLeft(false);
        f.editor->SetCaretPosition(2, 1);
        QTest::keyClick(f.editor, Qt::Key_Backspace);
        QCOMPARE(f.editor->Text(), std::string("abcd"));
        QCOMPARE(f.editor->CaretPos(), 3);
        // with the caret past the end only the caret moves; the next line stays
        f.editor->SetCaretPosition(1, 5);
        f.editor->InsertText("\nef");
        // ScrollPastEnd lets the caret stand at column 8 of the four-letter "abcd"; Backspace
        // there moves the caret to 7 and deletes nothing.
        f.editor->SetScrollPastEnd(true);
        f.editor->SetCaretPosition(1, 8);
        QTest::keyClick(f.editor, Qt::Key_Backspace);
        QCOMPARE(f.editor->Text(), std::string("abcd\nef"));
        QCOMPARE(f.editor->CaretPos(), 7);
        // at the very start nothing happens
        f.editor->SetCaretPosition(1, 1);
        QTest::keyClick(f.editor, Qt::Key_Backspace);
        QCOMPARE(f.editor->Text(), std::string("abcd\nef"));
    }

    void newLineAtEndKeepsMarks() {
        Form f;
        QVERIFY(f.Show());
        f.editor->InsertText("eins\n\ndrei");
        f.editor->SetCaretPosition(2, 1); // the empty line
        // Ctrl+Shift+digit sets that bookmark at the caret and Ctrl+digit goes to it; bookmark 2
        // sits on the empty paragraph, bookmark 1 at the end of "eins".
        QTest::keyClick(f.editor, Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
        f.editor->SetCaretPosition(1, 5); // end of "eins"
        QTest::keyClick(f.editor, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
        f.editor->SetCaretPosition(2, 1);
        // A break at (2,1) of the empty paragraph counts as typed after its text, so bookmark 2
        // stays on paragraph 2.
        QTest::keyClick(f.editor, Qt::Key_Return);
        f.editor->SetCaretPosition(1, 5);
        // This break at the end of "eins" inserts a paragraph above bookmark 2, moving it to 3,
        // while bookmark 1 stays at (1,5).
        QTest::keyClick(f.editor, Qt::Key_Return);
        QCOMPARE(f.editor->Text(), std::string("eins\n\n\n\ndrei"));
        f.editor->SetCaretPosition(5, 1);
        QTest::keyClick(f.editor, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(f.editor->CaretPara(), 3);
        QTest::keyClick(f.editor, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(f.editor->CaretPara(), 1);
        QCOMPARE(f.editor->CaretPos(), 5);
        // a marker number comes from the key
        f.editor->SetCaretPosition(5, 1);
        // With 'A' as the key no set bookmark is reached: the command still reports itself as
        // handled and the caret stays on paragraph 5.
        QVERIFY(f.editor->ExecuteCommand(ccGotoMarker0, 'A'));
        QCOMPARE(f.editor->CaretPara(), 5);
        // splitting inside the text does move the tail's marks
        f.editor->SetCaretPosition(5, 2);
        QTest::keyClick(f.editor, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
        f.editor->SetCaretPosition(5, 1);
        // The break falls before "drei", so the whole text moves down and bookmark 3 goes with it
        // from (5,2) to (6,2).
        QTest::keyClick(f.editor, Qt::Key_Return);
        QTest::keyClick(f.editor, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(f.editor->CaretPara(), 6);
        QCOMPARE(f.editor->CaretPos(), 2);
        // a split after nothing but blanks moves the whole line down: its undo brings the line
        // back with its mark
        f.editor->Clear();
        f.editor->InsertText("  vier");
        f.editor->SetCaretPosition(1, 3);
        QTest::keyClick(f.editor, Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier);
        f.editor->SetCaretPosition(1, 2);
        // With the caret at 2, the split removes the blank before it and the new paragraph keeps
        // the second blank, giving "\n vier"; one undo restores both the line and bookmark 4 at
        // (1,3).
        QTest::keyClick(f.editor, Qt::Key_Return);
        QCOMPARE(f.editor->Text(), std::string("\n vier"));
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string("  vier"));
        f.editor->SetCaretPosition(1, 1);
        QTest::keyClick(f.editor, Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(f.editor->CaretPos(), 3);
    }

    void paragraphHooksKeepMarks() {
        Form f;
        auto* editor = new MarkingEditor(&f.window);
        // An empty handler stops limit errors from opening message boxes during this test.
        editor->OnError = [](TVedCustomEditor&, uint16_t&) {};
        f.layout->addWidget(editor);
        QVERIFY(f.Show());
        editor->setFocus();
        editor->InsertText("10 A=1\n\n30 END");
        // The mark is set directly; the hooks alone then move it as the keys below split and join
        // paragraphs.
        editor->mark = 2; // on the empty line
        editor->SetCaretPosition(2, 1);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->mark, 2);
        editor->mark = 1;
        editor->SetCaretPosition(1, 7);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->mark, 1);
        // a break before the text moves it down with the text
        editor->SetCaretPosition(1, 1);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->mark, 2);
        QCOMPARE(editor->GetPara(2), std::string("10 A=1"));
        // joining the line above it onto the one before moves it up
        editor->SetCaretPosition(2, 1);
        // Backspace at (2,1) joins paragraph 2 onto paragraph 1, so the JoinedPara hook moves the
        // mark from 2 to 1.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(editor->mark, 1);
        QCOMPARE(editor->GetPara(1), std::string("10 A=1"));
    }

    void autoIndentAndTabs() {
        Form f;
        QVERIFY(f.Show());
        f.editor->SetAutoIndent(true);
        f.editor->SetTabType(TTabType::ttFixed);
        f.editor->SetTabSize(4);
        f.editor->SetWantTab(true);
        // With auto indent, the Return below starts the new paragraph with the same two blanks as
        // "  ab".
        QTest::keyClicks(f.editor, "  ab");
        QTest::keyClick(f.editor, Qt::Key_Return);
        QTest::keyClicks(f.editor, "c");
        QCOMPARE(f.editor->Text(), std::string("  ab\n  c"));
        // Fixed tabs of size 4 stop at columns 1, 5, 9 and so on; from column 4 after "  c" the
        // next stop is 5, so one blank goes in.
        QTest::keyClick(f.editor, Qt::Key_Tab);
        QCOMPARE(f.editor->Text(), std::string("  ab\n  c "));
        f.editor->SetTabType(TTabType::ttReal);
        QTest::keyClick(f.editor, Qt::Key_Tab);
        // A real tab stores one tab character, while GetLineString expands it to the next stop:
        // from column 5 to 9, four blanks, eight characters in all.
        QCOMPARE(f.editor->GetPara(2), std::string("  c \t"));
        QCOMPARE(f.editor->GetLineString(2), std::string("  c     "));
        // smart tabs line up with the words of the line above
        f.editor->Clear();
        f.editor->SetAutoIndent(false);
        f.editor->SetTabType(TTabType::ttSmart);
        // Smart tab stops come from the word starts of the line above, "abc   def  x": columns 1,
        // 7 and 12.
        f.editor->InsertText("abc   def  x\n");
        QTest::keyClick(f.editor, Qt::Key_Tab);
        QCOMPARE(f.editor->CaretPos(), 7);
        QTest::keyClick(f.editor, Qt::Key_Tab);
        QCOMPARE(f.editor->CaretPos(), 12);
        // Past the last word start the stops fall back to fixed steps of 4, so the caret goes from
        // 12 to 13; paragraph 2 then holds 12 blanks.
        QTest::keyClick(f.editor, Qt::Key_Tab); // nothing further right: fixed steps of 4
        QCOMPARE(f.editor->CaretPos(), 13);
        QCOMPARE(f.editor->GetPara(2), std::string(12, ' '));
        // in overwrite mode the blanks replace as many characters
        f.editor->InsertText("\nabcdefgh");
        QTest::keyClick(f.editor, Qt::Key_Home);
        QTest::keyClick(f.editor, Qt::Key_Insert);
        f.editor->SetTabType(TTabType::ttFixed);
        // In overwrite mode the tab from column 1 to 5 writes four blanks over "abcd".
        QTest::keyClick(f.editor, Qt::Key_Tab);
        QCOMPARE(f.editor->GetPara(3), std::string("    efgh"));
    }

    void limitsReportErrors() {
        Form f;
        QVERIFY(f.Show());
        f.editor->SetByteLimit(50000);
        f.editor->SetParaLimit(1000);
        f.editor->SetParaLengthLimit(200);
        // 200 characters fill the paragraph length limit, so the next letter is refused with a
        // paragraph-length error and the paragraph keeps its 200 characters.
        f.editor->InsertText(std::string(200, 'a'));
        QTest::keyClicks(f.editor, "b");
        QCOMPARE(f.errors, QList<uint16_t>{VedErrParaLength});
        QCOMPARE(f.editor->GetPara(1).size(), size_t(200));
        // a paste beyond the byte limit inserts nothing of it
        QTest::keyClick(f.editor, Qt::Key_Return);
        std::string big;
        // Each line is 180 characters plus CR LF; ByteCount charges 2 per paragraph, so 300 lines
        // come to 300 * 182 = 54600 bytes, more than the 50000 limit, and the paste is refused
        // whole.
        for (int i = 0; i < 300; ++i)
            big += std::string(180, 'x') + "\r\n";
        QApplication::clipboard()->setText(QString::fromLatin1(big.c_str()));
        const int32_t before = f.editor->GetByteCount();
        QTest::keyClick(f.editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.errors.last(), uint16_t(VedErrByteLimit));
        QCOMPARE(f.editor->GetByteCount(), before);
        // without a handler the error is raised
        f.editor->OnError = nullptr;
        // With no OnError handler, DoOnError raises the error as an EEditorError instead of
        // returning.
        QVERIFY_THROWS_EXCEPTION(EEditorError, f.editor->DoOnError(VedErrJoinTooLong));
    }

    void scrollingKeepsCaretInView() {
        Form f;
        QVERIFY(f.Show());
        // Fill(200) leaves the empty paragraph at the end, so the text has 201 lines; rows is
        // checked to lie between 4 and 99 so the arithmetic below stays within the text.
        f.Fill(200);
        f.editor->ResetScrollBars(true);
        const int rows = f.editor->VisibleRows();
        QVERIFY(rows > 3 && rows < 100);
        QList<int32_t> tops;
        f.editor->OnTopLineChanged = [&](TVedCustomEditor&, int32_t line) { tops << line; };
        QTest::keyClick(f.editor, Qt::Key_End, Qt::ControlModifier);
        // make_unique only supplies a throwaway int for the column output; the returned line is
        // what counts.
        QCOMPARE(f.editor->GetCaretPosition(*std::make_unique<int>()), 201);
        // Ctrl+End puts the last line on the last row: top = 201 - rows + 1.
        QCOMPARE(f.editor->GetTopLine(), 201 - rows + 1);
        QCOMPARE(tops.last(), 201 - rows + 1);
        QCOMPARE(f.editor->verticalScrollBar()->value(), f.editor->verticalScrollBar()->maximum());
        QTest::keyClick(f.editor, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(f.editor->GetTopLine(), 1);
        // the wheel scrolls the view
        QWheelEvent wheel(QPointF(50, 50), f.editor->viewport()->mapToGlobal(QPointF(50, 50)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.editor->viewport(), &wheel);
        QVERIFY(f.editor->GetTopLine() > 1);
        QCOMPARE(f.editor->CaretPara(), 1);
        QTest::keyClick(f.editor, Qt::Key_Home, Qt::ControlModifier);
        // a page down keeps the caret's row
        QTest::keyClick(f.editor, Qt::Key_Down);
        QTest::keyClick(f.editor, Qt::Key_Down);
        QTest::keyClick(f.editor, Qt::Key_PageDown);
        int column;
        QCOMPARE(f.editor->GetCaretPosition(column), 3 + rows - 1);
        QCOMPARE(f.editor->GetTopLine(), 1 + rows - 1);
        // the scroll bar moves the view, not the caret
        f.editor->verticalScrollBar()->setValue(50);
        QCOMPARE(f.editor->GetTopLine(), 50);
        QCOMPARE(f.editor->GetCaretPosition(column), 3 + rows - 1);
        // the caret back into view after a key
        QTest::keyClick(f.editor, Qt::Key_Right);
        // A key brings the caret back into view; with the caret above the view, its line becomes
        // the top line.
        QCOMPARE(f.editor->GetTopLine(), 3 + rows - 1);
        // Ctrl+PgDn from above the view puts the caret line last
        f.editor->verticalScrollBar()->setValue(120);
        QTest::keyClick(f.editor, Qt::Key_PageDown, Qt::ControlModifier);
        // Ctrl+PgDn puts the caret line on the last row, so the top becomes (3 + rows - 1) - rows
        // + 1 = 3.
        QCOMPARE(f.editor->GetTopLine(), 3);
        QCOMPARE(f.editor->GetCaretPosition(column), 3 + rows - 1);
        // horizontal: a long line scrolls left and back
        f.editor->InsertText(std::string(300, 'w'));
        QVERIFY(f.editor->LeftColumn() > 0);
        QTest::keyClick(f.editor, Qt::Key_Home);
        QCOMPARE(f.editor->LeftColumn(), 0);
        // Neither Ctrl+Down nor Ctrl+Alt+Z is asserted; the presses only have to pass without
        // changing what the earlier steps checked.
        QTest::keyClick(f.editor, Qt::Key_Down, Qt::ControlModifier); // no binding: nothing
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    }

    void downOntoAShorterLineKeepsTheCaretInView() {
        Form f;
        QVERIFY(f.Show());
        f.editor->InsertText(std::string(300, 'a') + "\r\n" + std::string(100, 'b') + "\r\nc");
        f.editor->SetCaretPosition(1, 1);
        // End on the 300-character paragraph puts the caret at column 301, which scrolls the view
        // well to the right.
        QTest::keyClick(f.editor, Qt::Key_End);
        QVERIFY(f.editor->LeftColumn() > 100);
        auto caretShown = [&] {
            int column;
            f.editor->GetCaretPosition(column);
            return column > f.editor->LeftColumn() &&
                   column <= f.editor->LeftColumn() + f.editor->VisibleColumns() &&
                   !f.editor->CaretRect().isNull();
        };
        QVERIFY(caretShown());
        // column 101 lies beyond the first columns: the view follows the caret
        QTest::keyClick(f.editor, Qt::Key_Down);
        QVERIFY(f.editor->VisibleColumns() < 100);
        QVERIFY(caretShown());
        QVERIFY(f.editor->LeftColumn() > 0);
        // column 2 shows from column 0: the view returns there
        QTest::keyClick(f.editor, Qt::Key_Down);
        QCOMPARE(f.editor->LeftColumn(), 0);
        QVERIFY(caretShown());
    }

    void enterInOverwriteModeDeletesTheSelectionFirst() {
        Form f;
        QVERIFY(f.Show());
        f.editor->InsertText("eins zwei\r\ndrei");
        QTest::keyClick(f.editor, Qt::Key_Insert);
        QVERIFY(!f.editor->InsertMode());
        // Selects "zwei" on paragraph 1 while in overwrite mode.
        f.editor->SetSelection(1, 6, true, 10, 1);
        QTest::keyClick(f.editor, Qt::Key_Return);
        // In overwrite mode Return deletes the selection and moves to the start of the next
        // paragraph without adding one, so the text keeps two paragraphs.
        QCOMPARE(f.editor->Text(), std::string("eins \ndrei"));
        QVERIFY(!f.editor->HasSelection());
        QCOMPARE(f.editor->CaretPara(), 2);
        QCOMPARE(f.editor->CaretPos(), 1);
        // one undo brings the selected text back
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string("eins zwei\ndrei"));
    }

    void horizontalBarOnlyWhenNeeded() {
        Form f;
        f.window.resize(300 + 220 * 10, 300);
        QVERIFY(f.Show());
        // The window is wide enough for more than 200 columns. With paragraphs limited to 200, no
        // line can pass the edge, so the horizontal range is 0.
        f.editor->SetParaLengthLimit(200);
        QVERIFY(f.editor->VisibleColumns() > 200);
        QCOMPARE(f.editor->horizontalScrollBar()->maximum(), 0);
        f.editor->SetScrollBarsAlways(true);
        // With bars always on, the horizontal range becomes 200, the paragraph length limit.
        QCOMPARE(f.editor->horizontalScrollBar()->maximum(), 200);
        QVERIFY(f.editor->horizontalScrollBar()->isVisible());
        f.editor->SetScrollBars(TScrollStyle::ssNone);
        // Choosing no bars also clears the always-shown flag.
        QVERIFY(!f.editor->ScrollBarsAlways());
        QVERIFY(!f.editor->verticalScrollBar()->isVisible());
    }

    void hugeTextScrollsWithScale() {
        Form f;
        QVERIFY(f.Show());
        for (int i = 0; i < 70000; ++i)
            f.editor->AppendPara("x");
        f.editor->ResetScrollBars(true);
        QScrollBar* bar = f.editor->verticalScrollBar();
        const int a = f.editor->GetLineCount() - f.editor->VisibleRows() + 1;
        const int scale = (a / 32768) * 2;
        QCOMPARE(bar->maximum(), a / scale);
        bar->setValue(bar->maximum());
        // The bar's maximum must still reach the last possible top line, even though a / scale
        // dropped the remainder.
        QCOMPARE(f.editor->GetTopLine(), f.editor->GetLineCount() - f.editor->VisibleRows() + 1);
        bar->setValue(100);
        QCOMPARE(f.editor->GetTopLine(), 100 * scale);
    }

    void wordWrapFollowsWindow() {
        Form f;
        QVERIFY(f.Show());
        f.editor->SetWordWrap(true);
        f.editor->SetWrapToWindow(true);
        // Wrapping to the window sets the wrap column to two less than the visible columns.
        QCOMPARE(f.editor->WrapColumn(), f.editor->VisibleColumns() - 2);
        std::string words;
        for (int i = 0; i < 40; ++i)
            words += "wort" + std::to_string(i) + " ";
        f.editor->InsertText(words);
        const int32_t lines = f.editor->GetLineCount();
        QVERIFY(lines > 2);
        for (int32_t l = 1; l <= lines; ++l)
            QVERIFY(f.editor->GetLineLength(l) <= f.editor->WrapColumn() + 1);
        f.window.resize(700, 300);
        // The wrap column follows the resize once the layout has run, hence QTRY; a wider window
        // holds more words per line, so fewer lines.
        QTRY_COMPARE(f.editor->WrapColumn(), f.editor->VisibleColumns() - 2);
        QVERIFY(f.editor->GetLineCount() < lines);
        // the horizontal bar is not needed while wrapping to the window
        QCOMPARE(f.editor->horizontalScrollBar()->maximum(), 0);
        // down through wrapped lines keeps the display column
        QTest::keyClick(f.editor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(f.editor, Qt::Key_Right);
        // Down from (1,2) lands on the second wrapped line of the same paragraph, still at display
        // column 2.
        QTest::keyClick(f.editor, Qt::Key_Down);
        int column;
        QCOMPARE(f.editor->GetCaretPosition(column), 2);
        QCOMPARE(column, 2);
        QCOMPARE(f.editor->CaretPara(), 1);
    }

    void paintingShowsSelectionAndCaret() {
        Form f;
        QVERIFY(f.Show());
        // Pure magenta as the selection background: nothing else in the editor is painted that
        // colour, so counting it measures the selection alone.
        const QColor back(255, 0, 255);
        f.editor->HighlightColors().SetBackColor(back);
        f.editor->InsertText("Auswahl und Text");
        QImage plain = f.editor->viewport()->grab().toImage();
        QCOMPARE(CountColor(plain, back), 0);
        QTest::keyClick(f.editor, Qt::Key_Home, Qt::ShiftModifier);
        QImage selected = f.editor->viewport()->grab().toImage();
        QVERIFY(CountColor(selected, back) > 100);
        // hidden while another control has the focus
        auto* other = new QLineEdit(&f.window);
        f.layout->addWidget(other);
        other->setFocus();
        QApplication::processEvents();
        // Once another widget has the focus, the selection is hidden unless
        // SetHideSelection(false) keeps it drawn.
        QCOMPARE(CountColor(f.editor->viewport()->grab().toImage(), back), 0);
        f.editor->SetHideSelection(false);
        QVERIFY(CountColor(f.editor->viewport()->grab().toImage(), back) > 100);
        // disabled: grey text, no selection
        f.editor->setEnabled(false);
        QCOMPARE(CountColor(f.editor->viewport()->grab().toImage(), back), 0);
        f.editor->setEnabled(true);

        // the caret: drawn only while focused, inverting its cell
        f.editor->setFocus();
        QApplication::processEvents();
        QTest::keyClick(f.editor, Qt::Key_End);
        const QRect caret = f.editor->CaretRect();
        QVERIFY(!caret.isEmpty());
        const QImage focused = f.editor->viewport()->grab().toImage();
        other->setFocus();
        QApplication::processEvents();
        const QImage unfocused = f.editor->viewport()->grab().toImage();
        const qreal dpr = focused.devicePixelRatio();
        // CaretRect is in logical coordinates while the grabbed image is in device pixels, so the
        // probe point is scaled by the image's device pixel ratio.
        const QPoint probe = (caret.center() * dpr);
        QVERIFY(focused.pixelColor(probe) != unfocused.pixelColor(probe));
        // Unfocused, the caret cell shows plain Base; focused, the inverted cell must differ from
        // it.
        QCOMPARE(unfocused.pixelColor(probe), f.editor->palette().color(QPalette::Base));
    }

    void charactersStayOnTheirColumns() {
        // a font whose advance is the column width, and one a fraction off it, both made from
        // the first fixed-pitch family by stretching it
        auto fontWith = [](bool exact) -> std::optional<QFont> {
            // Tries pixel sizes 10 to 20 and stretches 80 to 120 until the advance of 'W' is a
            // whole number, or lies between 0.15 and 0.85 off one, so both the exact and the
            // fractional case are covered.
            QFont font(TVedFixedFont::FixedPitchFamilies().front());
            for (int pixels = 10; pixels <= 20; ++pixels)
                for (int stretch = 80; stretch <= 120; ++stretch) {
                    font.setPixelSize(pixels);
                    font.setStretch(stretch);
                    const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('W'));
                    const qreal off = std::abs(advance - std::round(advance));
                    if (exact ? off == 0 : off > 0.15 && off < 0.85)
                        return font;
                }
            return std::nullopt;
        };
        for (const bool exact : {true, false}) {
            const std::optional<QFont> found = fontWith(exact);
            QVERIFY2(found, exact ? "no exact font" : "no fractional font");
            const QFont font = *found;
            Form f;
            f.window.resize(900, 200);
            QVERIFY(f.Show());
            QVERIFY_THROWS_NO_EXCEPTION(f.editor->FixedFont().Assign(font));
            std::string text;
            for (int i = 0; i < 40; ++i)
                text += "|W";
            f.editor->InsertText(text); // the caret behind it
            QVERIFY(f.editor->VisibleColumns() > int(text.size()));
            const QImage image = f.editor->viewport()->grab().toImage();
            const int width = f.editor->CharWidth(), height = f.editor->LineHeight();
            // Cuts out one column's cell from the first row; column is 0-based from the left
            // margin.
            auto cell = [&](int column) {
                return image.copy(f.editor->LeftMargin() + column * width, 0, width, height);
            };
            // Cell 1 holds a "W", so it cannot be all Base; this keeps the equality checks below
            // from passing on blank cells.
            QVERIFY(CountColor(cell(1), f.editor->palette().color(QPalette::Base)) <
                    width * height);
            // The text alternates "|" and "W", so every cell must equal cell 0 or 1 of the same
            // parity; a fractional advance that drifted would break this. The loop stops short of
            // the text's end, where the caret stands.
            for (int column = 2; column < int(text.size()) - 1; ++column) // the caret follows
                QVERIFY2(cell(column) == cell(column % 2),
                         qPrintable(font.family() + QStringLiteral(" column %1").arg(column)));
        }
    }

    void aRowIsDrawnAsOneGlyphRunPerColour() {
        Form f;
        QVERIFY(f.Show());
        // The second row holds the Windows-1252 u-umlaut and is drawn as one glyph run.
        f.editor->InsertText("eins zwei drei vier\r\nf\xFCnf sechs");
        // a selection in the first row cuts it into three runs
        f.editor->SetSelection(1, 6, true, 10, 1);
        TextItemCounter counter(f.editor->viewport()->size());
        f.editor->viewport()->render(&counter);
        QCOMPARE(counter.TextItems(), 3 + 1);
    }

    void paintHookTakesOverRows() {
        Form f;
        QVERIFY(f.Show());
        f.Fill(3);
        QList<int32_t> seen;
        f.editor->OnDrawLine = [&](TVedCustomEditor&, QPainter& p, const TVedDrawLine& line,
                                   bool& wasDrawn) {
            seen << line.line;
            // Setting wasDrawn for row 2 means the editor skips its own drawing of that row, so
            // the green fill remains visible.
            if (line.line == 2) {
                p.fillRect(line.rect, QColor(0, 255, 0));
                wasDrawn = true;
            }
        };
        const QImage image = f.editor->viewport()->grab().toImage();
        QVERIFY(seen.contains(1) && seen.contains(2) && seen.contains(3));
        QVERIFY(CountColor(image, QColor(0, 255, 0)) > 100);
    }

    void mouseSelects() {
        Form f;
        QVERIFY(f.Show());
        // Each paragraph reads "wort eins n": "wort" at columns 1-4, "eins" at 6-9.
        f.Fill(100, "wort eins ");
        f.editor->ResetScrollBars(true);
        QWidget* vp = f.editor->viewport();
        QTest::mouseClick(vp, Qt::LeftButton, {}, CellCenter(f.editor, 2, 3));
        QCOMPARE(f.editor->CaretPara(), 2);
        QCOMPARE(f.editor->CaretPos(), 3);
        // drag from line 1 column 1 to line 3 column 5
        QTest::mousePress(vp, Qt::LeftButton, {}, CellCenter(f.editor, 1, 1));
        // A move with the left button held extends the selection from the press point to (3,5),
        // just past "wort".
        QMouseEvent move(QEvent::MouseMove, CellCenter(f.editor, 3, 5),
                         vp->mapToGlobal(CellCenter(f.editor, 3, 5)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, CellCenter(f.editor, 3, 5));
        QCOMPARE(f.editor->SelectedText(), std::string("wort eins 1\r\nwort eins 2\r\nwort"));
        // in the margin, whole lines with the break after the last
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(2, CellCenter(f.editor, 2, 1).y()));
        QMouseEvent down(QEvent::MouseMove, QPoint(2, CellCenter(f.editor, 4, 1).y()),
                         vp->mapToGlobal(QPoint(2, CellCenter(f.editor, 4, 1).y())), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &down);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(2, CellCenter(f.editor, 4, 1).y()));
        QCOMPARE(f.editor->SelectedText(),
                 std::string("wort eins 2\r\nwort eins 3\r\nwort eins 4\r\n"));
        // double click: the word and the blanks after it
        QTest::mouseDClick(vp, Qt::LeftButton, {}, CellCenter(f.editor, 5, 7));
        QCOMPARE(f.editor->SelectedText(), std::string("eins "));
        QTest::mouseDClick(vp, Qt::LeftButton, {}, CellCenter(f.editor, 5, 6));
        QCOMPARE(f.editor->SelectedText(), std::string("eins "));
        QTest::mouseDClick(vp, Qt::LeftButton, {}, CellCenter(f.editor, 5, 1));
        QCOMPARE(f.editor->SelectedText(), std::string("wort "));
        // dragging below the view keeps scrolling on the timer
        QTest::mousePress(vp, Qt::LeftButton, {}, CellCenter(f.editor, 1, 1));
        // A point below the viewport with the button held starts timer scrolling; QTRY waits until
        // the top has moved more than two lines.
        const QPoint below(20, vp->height() + 30);
        QMouseEvent out(QEvent::MouseMove, below, vp->mapToGlobal(below), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &out);
        const int32_t firstTop = f.editor->GetTopLine();
        QTRY_VERIFY(f.editor->GetTopLine() > firstTop + 2);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, below);
        const int32_t stopped = f.editor->GetTopLine();
        // After the release the timer must be stopped: 200 ms later the top line has not moved.
        QTest::qWait(200);
        QCOMPARE(f.editor->GetTopLine(), stopped);
        QVERIFY(f.editor->HasSelection());
    }

    void twoEditorsShareText() {
        Form f;
        auto* second = new TVedEditor(&f.window);
        f.layout->addWidget(second);
        QVERIFY(f.Show());
        f.editor->InsertText("eins\nzwei\ndrei");
        // Attach makes the second editor share the first one's paragraph list, so both see the
        // same text.
        second->Attach(f.editor);
        QCOMPARE(second->Text(), f.editor->Text());
        second->SetCaretPosition(1, 3);
        f.editor->SetCaretPosition(1, 1);
        QTest::keyClicks(f.editor, "ab");
        QCOMPARE(second->Text(), std::string("abeins\nzwei\ndrei"));
        // "ab" was typed before the second editor's caret at (1,3), which shifts it by two to 5.
        QCOMPARE(second->CaretPos(), 5);
        QCOMPARE(f.editor->CaretPos(), 3);
        // deleting the other's paragraph moves its caret to the one taking its number
        second->SetCaretPosition(2, 3);
        f.editor->SetCaretPosition(2, 1);
        // Deleting paragraph 2 moves the second editor's caret from (2,3) to the start of the
        // paragraph now numbered 2, "drei".
        f.editor->ExecuteCommand(ccDelLine, 0);
        QCOMPARE(f.editor->Text(), std::string("abeins\ndrei"));
        QCOMPARE(second->CaretPara(), 2);
        QCOMPARE(second->CaretPos(), 1);
        // both see the shared modified flag; undo in the second undoes the first's typing
        QVERIFY(second->GetModified());
        second->setFocus();
        // The undo history belongs to the shared list, so Ctrl+Z in the second editor undoes the
        // line deletion made in the first.
        QTest::keyClick(second, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string("abeins\nzwei\ndrei"));
        // the last editor leaving frees the text; the first keeps working alone
        delete second;
        f.editor->setFocus();
        QTest::keyClicks(f.editor, "!");
        QVERIFY(f.editor->Text().find('!') != std::string::npos);
    }

    void statusAndEnterEvents() {
        Form f;
        QList<QPair<int32_t, int>> status;
        int entered = 0;
        f.editor->OnShowStatus = [&](TVedCustomEditor&, int32_t l, int c) {
            status << qMakePair(l, c);
        };
        f.editor->AfterEnter = [&](TVedCustomEditor&) { ++entered; };
        QList<uint16_t> user;
        f.editor->OnUserCommand = [&](TVedCustomEditor&, uint16_t c) { user << c; };
        QVERIFY(f.Show());
        // AfterEnter fires once when Show gives the editor the focus.
        QTRY_COMPARE(entered, 1);
        f.editor->SetWantTab(true);
        QTest::keyClicks(f.editor, "\tab");
        // the tab reaches column 9, two letters follow
        QTRY_COMPARE(status.last(), qMakePair(int32_t(1), 11));
        // the exit event follows the focus change
        int left = 0;
        bool focusWasGone = false;
        f.editor->AfterExit = [&](TVedCustomEditor& e) {
            ++left;
            // AfterExit is called only once the focus has left, so the editor no longer has it
            // inside the handler.
            focusWasGone = !e.hasFocus();
        };
        auto* other = new QLineEdit(&f.window);
        other->show();
        other->setFocus();
        QTRY_COMPARE(left, 1);
        QVERIFY(focusWasGone);
        // User command numbers reach OnUserCommand and count as handled; ccTableEdit is not
        // handled and returns false.
        QVERIFY(f.editor->ExecuteCommand(ccUser + 5, 0));
        QCOMPARE(user, QList<uint16_t>{uint16_t(ccUser + 5)});
        QVERIFY(!f.editor->ExecuteCommand(ccTableEdit, 0));
    }

    void editingCommands() {
        Form f;
        QVERIFY(f.Show());
        TVedEditor& e = *f.editor;
        e.InsertText("alpha beta, gamma\nzweite Zeile\ndritte");
        e.SetCaretPosition(1, 7);
        // At column 7 of "alpha beta, gamma", ccDelWord removes "beta" up to the comma, leaving
        // the blank before it.
        e.ExecuteCommand(ccDelWord, 0); // the word, up to the comma
        QCOMPARE(e.GetPara(1), std::string("alpha , gamma"));
        // The caret now stands on the comma, a delimiter that is no blank, so nothing is deleted.
        e.ExecuteCommand(ccDelWord, 0); // on a delimiter that is no blank: nothing
        QCOMPARE(e.GetPara(1), std::string("alpha , gamma"));
        e.ExecuteCommand(ccDelEol, 0);
        QCOMPARE(e.GetPara(1), std::string("alpha "));
        e.ExecuteCommand(ccDelEol, 0); // at the end: nothing
        QCOMPARE(e.GetParaCount(), 3);
        // From the end of "alpha " (column 7), ccDelBol empties the paragraph.
        e.ExecuteCommand(ccDelBol, 0);
        QCOMPARE(e.GetPara(1), std::string(""));
        e.ExecuteCommand(ccDelLine, 0);
        QCOMPARE(e.Text(), std::string("zweite Zeile\ndritte"));
        e.SetCaretPosition(2, 3);
        // The last paragraph cannot be removed, so ccDelLine only empties it and the text keeps
        // its final break.
        e.ExecuteCommand(ccDelLine, 0); // the last line: its text only
        QCOMPARE(e.Text(), std::string("zweite Zeile\n"));
        // word moves
        e.SetCaretPosition(1, 1);
        e.ExecuteCommand(ccWordRight, 0);
        // ccWordRight goes to the start of "Zeile", column 8; the next press goes to the end, and
        // the one after to the next paragraph.
        QCOMPARE(e.CaretPos(), 8);
        e.ExecuteCommand(ccWordRight, 0);
        e.ExecuteCommand(ccWordRight, 0); // from the end to the next line
        QCOMPARE(e.CaretPara(), 2);
        // From the start of a paragraph, ccWordLeft goes to the end of the one above: column 13 of
        // "zweite Zeile".
        e.ExecuteCommand(ccWordLeft, 0); // from a paragraph start to the end of the one above
        QCOMPARE(e.CaretPara(), 1);
        QCOMPARE(e.CaretPos(), 13);
        e.ExecuteCommand(ccExtWordLeft, 0);
        QCOMPARE(e.SelectedText(), std::string("Zeile"));
        // right past the end goes on to the next line unless the caret may stand there
        e.SetCaretPosition(1, 13);
        e.ExecuteCommand(ccRight, 0);
        QCOMPARE(e.CaretPara(), 2);
        e.SetScrollPastEnd(true);
        e.SetCaretPosition(1, 13);
        // With ScrollPastEnd the caret may stay on the line at column 14, and typing there pads
        // with a blank before the "!".
        e.ExecuteCommand(ccRight, 0);
        QCOMPARE(e.CaretPara(), 1);
        QCOMPARE(e.CaretPos(), 14);
        QTest::keyClicks(&e, "!");
        QCOMPARE(e.GetPara(1), std::string("zweite Zeile !"));
        // each editing command tells the form, moves do not
        const int before = f.changes;
        e.ExecuteCommand(ccLeft, 0);
        QCOMPARE(f.changes, before);
        e.ExecuteCommand(ccDel, 0);
        // Only the editing command raises OnChange: the move leaves the count unchanged, the
        // deletion adds one.
        QCOMPARE(f.changes, before + 1);
        // read-only: no edits, backspace only moves, and a refused key reports no change
        e.SetReadOnly(true);
        const std::string text = e.Text();
        const int refused = f.changes;
        QTest::keyClicks(&e, "xyz");
        QTest::keyClick(&e, Qt::Key_Backspace);
        QTest::keyClick(&e, Qt::Key_Return);
        QTest::keyClick(&e, Qt::Key_Delete);
        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.Text(), text);
        // While read-only, CanUndo reports false even though edits were made earlier.
        QVERIFY(!e.CanUndo());
        QCOMPARE(f.changes, refused);
    }

    void viewCommands() {
        Form f;
        QVERIFY(f.Show());
        f.Fill(100);
        f.editor->ResetScrollBars(true);
        const int rows = f.editor->VisibleRows();
        f.editor->SetCaretPosition(1, 1);
        f.editor->ExecuteCommand(ccScrollDown, 0);
        f.editor->ExecuteCommand(ccScrollDown, 0);
        QCOMPARE(f.editor->GetTopLine(), 3);
        QCOMPARE(f.editor->CaretPara(), 1); // the caret stays
        f.editor->ExecuteCommand(ccScrollUp, 0);
        QCOMPARE(f.editor->GetTopLine(), 2);
        f.editor->SetCaretPosition(5, 3);
        // ccBotOfPage keeps the column and puts the caret on the last visible row: top 2 + rows -
        // 1.
        f.editor->ExecuteCommand(ccBotOfPage, 0);
        int column;
        QCOMPARE(f.editor->GetCaretPosition(column), 2 + rows - 1);
        QCOMPARE(column, 3);
        // ccExtTopOfPage moves the caret to the top row and selects from there, with the selection
        // ending at the bottom row.
        f.editor->ExecuteCommand(ccExtTopOfPage, 0);
        QCOMPARE(f.editor->GetCaretPosition(column), 2);
        int32_t l1, l2;
        int c1, c2;
        QVERIFY(f.editor->GetSelection(l1, c1, l2, c2));
        QCOMPARE(l2, 2 + rows - 1);
        // the top line follows edits above it
        f.editor->SetTopLine(50);
        f.editor->SetCaretPosition(50, 1);
        f.editor->ExecuteCommand(ccScrollDown, 0);
        QCOMPARE(f.editor->GetTopLine(), 51);
        QVERIFY_THROWS_EXCEPTION(EInvalidLineOrPara, f.editor->SetTopLine(500));
        QVERIFY_THROWS_EXCEPTION(EInvalidLineOrPara, f.editor->SetCaretPosition(0, 1));
        QVERIFY_THROWS_EXCEPTION(EInvalidLineOrCol, f.editor->SetMarkerAt(1, 1, 0));
    }

    void bookmarkGlyphsInMargin() {
        Form f;
        QVERIFY(f.Show());
        f.Fill(5);
        const QColor base = f.editor->palette().color(QPalette::Base);
        // Counts pixels that are not Base left of LeftMargin - 2, scaled to device pixels; this
        // strip holds the bookmark glyphs.
        auto marginInk = [&] {
            const QImage image = f.editor->viewport()->grab().toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < (f.editor->LeftMargin() - 2) * image.devicePixelRatio(); ++x)
                    if (image.pixelColor(x, y) != base)
                        ++n;
            return n;
        };
        QCOMPARE(marginInk(), 0);
        f.editor->SetCaretPosition(3, 2);
        // Bookmark 4 at (3,2) draws a glyph in the margin; hiding bookmarks or clearing the marker
        // removes it again.
        f.editor->SetMarker(4);
        QVERIFY(marginInk() > 20);
        f.editor->SetShowBookmarks(false);
        QCOMPARE(marginInk(), 0);
        f.editor->SetShowBookmarks(true);
        f.editor->ClearMarker(4);
        QCOMPARE(marginInk(), 0);
    }

    void controllerComesFromTheForm() {
        Form f;
        QVERIFY(f.Show());
        // The editor finds the controller through the component placed on the same form.
        QCOMPARE(f.editor->Controller(), &f.controller->Controller());
        // the insert mode carries over through the controller
        QTest::keyClick(f.editor, Qt::Key_Insert);
        auto* other = new TVedEditor(&f.window);
        f.layout->addWidget(other);
        other->setFocus();
        QApplication::processEvents();
        // The Insert pressed in the first editor set overwrite mode in the controller, so the
        // second editor starts in overwrite mode too.
        QVERIFY(!other->InsertMode());
        // a controller that goes is forgotten; keys then only type
        delete f.controller;
        // Once the controller is deleted, the editor's pointer to it is null; keys then only type,
        // and Left changes nothing in the text.
        QCOMPARE(other->Controller(), nullptr);
        QTest::keyClicks(other, "ok");
        QTest::keyClick(other, Qt::Key_Left);
        QCOMPARE(other->Text(), std::string("ok"));
    }

    void unhandledErrorsShowAMessage() {
        Form f;
        QVERIFY(f.Show());
        f.editor->OnError = nullptr;
        f.editor->SetParaLengthLimit(3);
        platform::DialogRecorder recorder;
        QTest::keyClicks(f.editor, "abcd");
        // The paragraph length limit of 3 refuses the "d"; with no handler, one message box shows
        // the error text.
        QCOMPARE(f.editor->Text(), std::string("abc"));
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QCOMPARE(recorder.Boxes()[0].text, QString::fromLatin1(VedErrorMessage(VedErrParaLength)));
    }

    void aPasteFailingPartWayReportsWhatItPutIn() {
        Form f;
        QVERIFY(f.Show());
        f.editor->OnError = nullptr; // the error goes on to the caller
        f.editor->SetParaLengthLimit(10);
        // "kurz" and its break fit, but the 20-character paragraph exceeds the limit of 10. The
        // paste stops there, keeping what it already put in, and reports one change.
        QApplication::clipboard()->setText(QStringLiteral("kurz\r\n") +
                                           QString(20, QLatin1Char('x')));
        platform::DialogRecorder recorder;
        QTest::keyClick(f.editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QCOMPARE(recorder.Boxes()[0].text, QString::fromLatin1(VedErrorMessage(VedErrParaLength)));
        QCOMPARE(f.editor->Text(), std::string("kurz\n"));
        QCOMPARE(f.changes, 1);
        // Called directly, ccPaste raises the error to the caller instead of showing a box, and
        // still reports the change for what it inserted.
        QVERIFY_THROWS_EXCEPTION(EEditorError, f.editor->ExecuteCommand(ccPaste, 0));
        QCOMPARE(f.editor->GetPara(1).substr(0, 4), std::string("kurz"));
        QCOMPARE(f.changes, 2);
    }

    void windowShortcutsDoNotStealBoundKeys() {
        Form f;
        int fired = 0;
        auto* action = new QAction(&f.window);
        // A window-wide Ctrl+C the editor also binds: the editor must copy and the action must not
        // fire.
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, [&] { ++fired; });
        f.window.addAction(action);
        auto* other = new QAction(&f.window);
        other->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
        QObject::connect(other, &QAction::triggered, [&] { ++fired; });
        f.window.addAction(other);
        QVERIFY(f.Show());
        f.editor->InsertText("kopie");
        QTest::keyClick(f.editor, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(f.editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(fired, 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kopie"));
        // Ctrl+J is unbound in the editor, so the key goes on to the window's action.
        QTest::keyClick(f.editor, Qt::Key_J, Qt::ControlModifier); // not bound: the window's
        QCOMPARE(fired, 1);
    }

    void windowKeysTheTableDoesNotBindReachTheWindow() {
        Form f;
        QStringList fired;
        auto bind = [&](const QKeySequence& keys) {
            auto* action = new QAction(&f.window);
            action->setShortcut(keys);
            QObject::connect(action, &QAction::triggered, [&fired, keys] {
                fired << keys.toString(QKeySequence::PortableText);
            });
            f.window.addAction(action);
        };
        // Escape, F9, Ctrl+F9 and Shift+F3 are left unbound by the editor and reach the window's
        // actions; Ctrl+Z is bound to undo and must stay with the editor.
        for (const QKeySequence& keys :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_F9),
              QKeySequence(Qt::CTRL | Qt::Key_F9), QKeySequence(Qt::SHIFT | Qt::Key_F3),
              QKeySequence(Qt::CTRL | Qt::Key_Z)})
            bind(keys);
        QVERIFY(f.Show());
        QTest::keyClicks(f.editor, "ab");
        QTest::keyClick(f.editor, Qt::Key_Escape);
        QTest::keyClick(f.editor, Qt::Key_F9);
        QTest::keyClick(f.editor, Qt::Key_F9, Qt::ControlModifier);
        QTest::keyClick(f.editor, Qt::Key_F3, Qt::ShiftModifier);
        // Key sequences in portable text name Escape "Esc"; the typed "ab" is untouched by these
        // keys.
        QCOMPARE(fired, QStringList({"Esc", "F9", "Ctrl+F9", "Shift+F3"}));
        QCOMPARE(f.editor->Text(), std::string("ab"));
        // the editor's own binding stays the editor's
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(fired.size(), 4);
        QCOMPARE(f.editor->Text(), std::string(""));
    }

    // Hidden, an editor has no size of its own yet: a caret placed then must not scroll the
    // view that the window shows once it is laid out.
    void laidOutLateTheViewKeepsItsTopLine() {
        Form f;
        f.Fill(5);
        f.editor->SetTopLine(1);
        f.editor->SetCaretPosition(5, 1);
        QVERIFY(f.Show());
        QCOMPARE(f.editor->GetTopLine(), 1);
        QVERIFY(!f.editor->verticalScrollBar()->isVisible());
        // shrunk, the view follows the caret; grown again, it shows the text from the top
        f.window.resize(400, 60);
        QTRY_VERIFY(f.editor->GetTopLine() > 1);
        QVERIFY(f.editor->verticalScrollBar()->isVisible());
        f.window.resize(400, 300);
        QTRY_COMPARE(f.editor->GetTopLine(), 1);
        QTRY_VERIFY(!f.editor->verticalScrollBar()->isVisible());

        // a top line set while hidden is where the view starts, wherever the caret is
        Form g;
        g.Fill(100);
        // A top line set while hidden wins over the caret, and the bar value equals that top line.
        g.editor->SetTopLine(20);
        g.editor->SetCaretPosition(80, 1);
        QVERIFY(g.Show());
        QCOMPARE(g.editor->GetTopLine(), 20);
        QVERIFY(g.editor->verticalScrollBar()->isVisible());
        QCOMPARE(g.editor->verticalScrollBar()->value(), 20);
        // without one, the view shows the caret placed while hidden
        Form h;
        h.Fill(100);
        h.editor->SetCaretPosition(80, 1);
        QVERIFY(h.Show());
        QVERIFY(h.editor->GetTopLine() <= 80);
        QVERIFY(h.editor->GetTopLine() + h.editor->VisibleRows() > 80);
    }

    void aShortenedTextFillsTheWindow() {
        Form f;
        QVERIFY(f.Show());
        f.editor->InsertText("eins\nzwei\ndrei");
        const int rows = f.editor->VisibleRows();
        QVERIFY(rows > 3 && rows < 60);
        std::string pasted;
        for (int i = 1; i <= 60; ++i)
            pasted += "neu " + std::to_string(i) + "\r\n";
        QApplication::clipboard()->setText(QString::fromStdString(pasted));
        QTest::keyClick(f.editor, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(f.editor->GetTopLine() > 3);
        // the undone paste leaves the three lines, shown from the top and with no bar
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor->Text(), std::string("eins\nzwei\ndrei"));
        QCOMPARE(f.editor->GetTopLine(), 1);
        // After the undo the three lines fit; the maximum is the only possible top line, 1, and
        // the bar hides.
        QCOMPARE(f.editor->verticalScrollBar()->maximum(), 1);
        QTRY_VERIFY(!f.editor->verticalScrollBar()->isVisible());
        const QImage shown = f.editor->viewport()->grab().toImage();
        QVERIFY(CountColor(shown, f.editor->FixedFont().Color()) > 0);

        // deleting the selected end of a long text: its new last line on the last row
        f.editor->Clear();
        f.Fill(100);
        QTest::keyClick(f.editor, Qt::Key_End, Qt::ControlModifier);
        f.editor->SetSelection(95, 1, true, 1, 101);
        QTest::keyClick(f.editor, Qt::Key_Delete);
        QCOMPARE(f.editor->GetLineCount(), 95);
        // The last line is placed on the last row: top = 95 - rows + 1, which is also the bar's
        // maximum and value.
        QCOMPARE(f.editor->GetTopLine(), 95 - rows + 1);
        QCOMPARE(f.editor->verticalScrollBar()->value(), f.editor->verticalScrollBar()->maximum());
        QCOMPARE(f.editor->verticalScrollBar()->maximum(), 95 - rows + 1);
    }

    void findAndReplace() {
        Form f;
        QVERIFY(f.Show());
        f.editor->InsertText("Der Hund und der hundert Hunde\nhund");
        f.editor->SetCaretPosition(1, 1);
        // nothing to find in an empty text
        QCOMPARE(f.editor->Replace("", "x", soReplaceAll), -1);
        QVERIFY(!f.editor->Search("", 0));
        QVERIFY(f.editor->Search("hund", 0));
        QCOMPARE(f.editor->SelectedText(), std::string("Hund"));
        QVERIFY(f.editor->Search("hund", soMatchCase));
        // Match case skips "Hund" and finds "hund" in "hundert" at 18; the caret ends after the
        // match, 18 + 4 = 22.
        QCOMPARE(f.editor->CaretPos(), 22);
        // whole words skip "hundert" and "Hunde"; a match at the paragraph start counts
        f.editor->SetCaretPosition(1, 6);
        // Whole words skip "hundert" and "Hunde", so the next match is "hund" at the start of
        // paragraph 2.
        QVERIFY(f.editor->Search("hund", soWholeWords));
        QCOMPARE(f.editor->CaretPara(), 2);
        QCOMPARE(f.editor->SelectedText(), std::string("hund"));
        // backwards from the caret: the nearest match before it, caret at its start
        f.editor->SetCaretPosition(1, 25);
        QVERIFY(f.editor->Search("hund", soBackwards));
        // Searching backwards from 25 finds the "hund" at 18, and the caret goes to the start of
        // the match.
        QCOMPARE(f.editor->CaretPos(), 18);
        QCOMPARE(f.editor->SelectedText(), std::string("hund"));
        // replace once: the selected match, then the next one selected
        QCOMPARE(f.editor->Replace("hund", "Katze", soReplaceOnce), 1);
        QCOMPARE(f.editor->GetPara(1), std::string("Der Hund und der Katzeert Hunde"));
        QCOMPARE(f.editor->SelectedText(), std::string("Hund"));
        // The selected match becomes "Katze", and then the next match, "Hund" in "Hunde" at 27, is
        // selected with the caret after it at 31.
        QCOMPARE(f.editor->CaretPos(), 31);
        // replace all within a selection keeps the adjusted selection
        f.editor->SetSelection(1, 1, true, 13, 1);
        // Within "Der Hund und" both "und" become "&"; the selection shrinks with them to "Der H&
        // &".
        QCOMPARE(f.editor->Replace("und", "&", soReplaceAll | soInSelection), 2);
        QCOMPARE(f.editor->GetPara(1), std::string("Der H& & der Katzeert Hunde"));
        QCOMPARE(f.editor->SelectedText(), std::string("Der H& &"));
        // an empty replacement removes the matches
        QCOMPARE(f.editor->Replace("e", "", soReplaceAll | soFromScope), 5);
        QCOMPARE(f.editor->Text(), std::string("Dr H& & dr Katzrt Hund\nhund"));
        QCOMPARE(f.editor->Replace("zzz", "", soReplaceAll), -1);
        QVERIFY(f.editor->Search("HUND", soFromScope | soBackwards));
        QCOMPARE(f.editor->CaretPara(), 2);
        // undo takes the replacements back
        f.editor->Undo();
        QVERIFY(f.editor->Text().find("e") != std::string::npos);
        // a read-only text is searched, never changed: all at once or the selected match
        f.editor->SetReadOnly(true);
        const std::string kept = f.editor->Text();
        // Read-only, Replace changes nothing and reports 0, but still selects the match found: the
        // first "Hund" for a run over all, the match in paragraph 2 for a single one.
        QCOMPARE(f.editor->Replace("hund", "Katze", soReplaceAll | soFromScope), 0);
        QCOMPARE(f.editor->SelectedText(), std::string("Hund"));
        QCOMPARE(f.editor->Replace("hund", "Katze", soReplaceOnce), 0);
        QCOMPARE(f.editor->CaretPara(), 2);
        QCOMPARE(f.editor->Text(), kept);
    }

    void replaceAllPassesTheRoomTest() {
        Form f;
        QVERIFY(f.Show());
        f.editor->InsertText("Hund und Hund\nHund");
        f.editor->SetParaLengthLimit(20);
        platform::DialogRecorder recorder;
        // backwards the last match of a paragraph goes first; the one before it has no room
        QCOMPARE(f.editor->Replace("Hund", "Katzenhund", soReplaceAll | soFromScope | soBackwards),
                 2);
        QCOMPARE(f.editor->Text(), std::string("Hund und Katzenhund\nKatzenhund"));
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        // Skipped replacements are reported in one message box, not through OnError.
        QVERIFY(recorder.Boxes()[0].text.startsWith(QStringLiteral("1 Ersetzung wurde nicht")));
        QVERIFY(f.errors.isEmpty());
        // the text's byte limit ends the run with its error; what was replaced stays
        recorder.Clear();
        f.editor->SetParaLengthLimit(32767);
        f.editor->SetByteLimit(f.editor->GetByteCount() + 2);
        // Each replacement adds one byte and the limit allows two: "Hund" and "und" in paragraph 1
        // fit, and the third ends the run, returning the byte-limit code; the two already made
        // stay.
        QCOMPARE(f.editor->Replace("und", "unde", soReplaceAll | soFromScope),
                 int(VedErrByteLimit));
        QCOMPARE(f.errors, QList<uint16_t>{VedErrByteLimit});
        QCOMPARE(f.editor->GetPara(1), std::string("Hunde unde Katzenhund"));
        QVERIFY(recorder.Boxes().empty());
    }
};

QTEST_MAIN(TestVedEdit)
#include "tst_vededit.moc"
