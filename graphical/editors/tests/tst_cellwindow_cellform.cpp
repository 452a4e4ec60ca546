// The program cell window driven through its painter with mouse events, its menus and its
// commands, against a loaded project and its engine.
#include <QDialog>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

#include "framework/commands.h"
#include "framework/paintbox.h"
#include "framework/tests/eventloop.h"
#include "framework/utils.h"
#include "graphical/dialogs/coloroptions.h"
#include "graphical/editors/cellform.h"
#include "graphical/editors/mousetool.h"
#include "graphical/mainwindow/projectcontroller.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/graphblock.h"
#include "graphical/tests/edittestmodel.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/help.h"

using namespace edittest;

namespace {

// Builds a mouse event at widget point p, takes the global position from the target's own mapping,
// and delivers it with sendEvent. The form has therefore handled the event before the next test
// statement runs. button is the button that changed; held is the button state after the change.
void SendMouse(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Collects the action texts in menu order, skipping separators and, unless visibleOnly is false,
// hidden actions; tests compare these lists with the expected menu contents.
QStringList Texts(const QMenu* menu, bool visibleOnly = true) {
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator() && (!visibleOnly || a->isVisible()))
            texts << a->text();
    }
    return texts;
}

// Finds an action by the integer stored in its data, which the tests use as its command number;
// returns the first match, or null when no action carries the tag.
QAction* Item(const QMenu* menu, int tag) {
    for (QAction* a : menu->actions()) {
        if (a->data().toInt() == tag)
            return a;
    }
    return nullptr;
}

} // namespace

// Each test gets a freshly loaded sample project, an 800x600 MDI area and a form showing cell 2,
// all built in init and taken down in cleanup.
class TestCellForm : public QObject {
    Q_OBJECT

    QTemporaryDir workDir_;
    // Owned model; cleanup resets it after deleting the area, and one test resets it early to
    // watch the form close together with its model.
    std::unique_ptr<TestModel> model_;
    // Records beeps and message boxes so tests can check what was reported; it is created first in
    // init and dropped last in cleanup.
    std::unique_ptr<platform::DialogRecorder> boxes_;
    QMdiArea* area_ = nullptr;
    // A QPointer, so tests can tell when the form has deleted itself; cleanup requires it to be
    // null once the area is gone.
    QPointer<TProgramCellForm> form_;
    // Fake time handed out through TProgramCellForm::Clock; tests advance it by hand to drive
    // timed behaviour such as auto-scrolling without waiting.
    uint64_t now_ = 1000;

    // All mouse helpers target the cell painter of the current form_, so they follow whichever
    // cell that form shows.
    QWidget* Painter() const { return form_->CellPainter(); }
    // The pressed button is both the changed button and the only button held.
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        SendMouse(Painter(), QEvent::MouseButtonPress, p, b, b);
    }
    // Moves report the left button held, as in a drag; tests that need a move with no button held
    // send their own event.
    void Move(QPoint p) {
        SendMouse(Painter(), QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    }
    void Release(QPoint p) {
        SendMouse(Painter(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // Moves halfway and then to the end before releasing, so the gesture travels beyond the few
    // units a click allows and counts as a drag.
    void Drag(QPoint from, QPoint to) {
        Press(from);
        Move((from + to) / 2);
        Move(to);
        Release(to);
    }
    // Press and release at one point with no move between, which the tool treats as a click.
    void Click(QPoint p) {
        Press(p);
        Release(p);
    }
    // The area takes the form as a subwindow, so deleting the area in cleanup also deletes every
    // form opened here. The caller gets a form already showing the requested cell at 400x300.
    TProgramCellForm* Open(int cell) {
        auto* form = TMDIChildForm::Create<TProgramCellForm>(model_.get());
        area_->addSubWindow(form);
        form->ShowCell(cell);
        form->resize(400, 300);
        form->show();
        return form;
    }
    // Looks a block up by cell and local number through Id; the result is null when the model has
    // no such block.
    TBlock* Block(int cell, int local) { return model_->FindBlock(Id(cell, local)); }
    // The canvas shows the colour at (or beside) every few pixels along the points' segments,
    // the arrow head left out.
    bool Painted(const TInputLine& wire, QColor colour) {
        // Grabs only the 500x500 square at the painter's top left, so only wires lying inside it
        // can be checked.
        const QImage image = Painter()->grab(QRect(0, 0, 500, 500)).toImage();
        // Walks each pair of consecutive points; a wire with fewer than two points has no segment
        // and passes unchecked.
        for (int i = 0; i + 1 < wire.PointCount; ++i) {
            const QLineF segment(wire.GetPoint(i), wire.GetPoint(i + 1));
            // The last segment stops 14 units short of its end. For example, a 40-unit last
            // segment is sampled at 2, 5, ... 23, below 26, leaving the arrow head out. Other
            // segments are sampled over their whole length.
            const qreal end = segment.length() - (i + 2 == wire.PointCount ? 14 : 0);
            // Samples every 3 units from 2 on, so a segment whose end is 2 or less gives no sample
            // at all.
            for (qreal d = 2; d < end; d += 3) {
                const QPoint p = segment.pointAt(d / segment.length()).toPoint();
                bool hit = false;
                // A sample passes if any pixel in the 3x3 square around it has exactly the colour,
                // which absorbs rounding of the sample point.
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        hit = hit || image.pixelColor(p + QPoint(dx, dy)) == colour;
                // A single missed sample fails the whole wire.
                if (!hit)
                    return false;
            }
        }
        return true;
    }

private slots:
    // Runs once. It loads the catalogue and makes the temporary directory current, so relative
    // paths used by the code under test resolve inside it. It then registers the form class and
    // routes the form's clock to now_.
    void initTestCase() {
        QVERIFY(LoadBlockCatalogue());
        QVERIFY(QDir::setCurrent(workDir_.path()));
        RegisterProgramCellForm();
        TProgramCellForm::Clock = [this] { return now_; };
    }
    void cleanupTestCase() { FreeBlockCatalogue(); }
    // Undo history is cleared after loading, so each test's UndoCount counts only its own steps;
    // form_ starts on cell 2 of the sample project.
    void init() {
        boxes_ = std::make_unique<platform::DialogRecorder>();
        model_ = LoadModel(SampleProject());
        QVERIFY(model_);
        model_->ClearUndo();
        area_ = new QMdiArea;
        area_->resize(800, 600);
        area_->show();
        form_ = Open(2);
        QVERIFY(QTest::qWaitForWindowExposed(area_));
    }
    // The area goes first, which deletes its forms while the model still exists; after the model
    // reset, form_ must already be null.
    void cleanup() {
        delete area_;
        model_.reset();
        QVERIFY(form_.isNull());
        boxes_.reset();
    }

    // A form made without ShowCell has the plain title and cell 0. The opened form's title then
    // follows the cell name and breakpoint as model notices arrive.
    void captionFollowsCellNameAndBreakpoint() {
        auto* form = TMDIChildForm::Create<TProgramCellForm>(model_.get());
        QCOMPARE(form->windowTitle(), QStringLiteral("Zelleneditor"));
        QCOMPARE(form->GetCellNumber(), 0);
        delete form;

        QCOMPARE(form_->windowTitle(), QStringLiteral("Programmzelleneditor - Zwei"));
        QVERIFY(form_->IsCommandEnabled(300));
        // Command 300 leaves cell 2 with a breakpoint here, and the title gains the bracketed
        // suffix.
        form_->DoCommand(300);
        QVERIFY(model_->HasBreakpoint(2));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Programmzelleneditor - Zwei [Haltepunkt]"));
        // The new name is given with the byte 0xFC; the title must show it as the character
        // U+00FC.
        QVERIFY(model_->RenameCellWithUndo(2, "Z\xFCnder"));
        QCOMPARE(form_->windowTitle(),
                 QStringLiteral("Programmzelleneditor - Z\u00FCnder [Haltepunkt]"));
        // Clearing the breakpoints through the model rather than the form still removes the
        // suffix.
        model_->ClearBreakpoints();
        QCOMPARE(form_->windowTitle(), QStringLiteral("Programmzelleneditor - Z\u00FCnder"));
    }

    void dragMovesABlockThroughTheModel() {
        TBlock* constant = Block(2, 1);
        const TRect before = constant->Rect;
        // Grabs the constant 5 units inside its corner and pulls it 200 units down; the grid snap
        // decides the final top.
        Drag({before.Left + 5, before.Top + 5}, {before.Left + 5, before.Top + 205});
        // The move lands on the grid.
        QCOMPARE(constant->Rect.Top, SnapToGrid(before.Top + 200));
        QCOMPARE(constant->Rect.Left, SnapToGrid(before.Left));
        // The drag is a single undo step; command 150 then puts the old rectangle back.
        QCOMPARE(model_->UndoCount(), 1);
        // After the drop the tool is no longer moving, and it keeps nothing selected.
        QVERIFY(!form_->MouseTool()->IsMoving());
        QVERIFY(form_->MouseTool()->Selection().empty());
        QVERIFY(boxes_->Beeps().empty());
        form_->DoCommand(150);
        QCOMPARE(constant->Rect, before);
    }

    void refusedMovesBeepAndLeaveTheBlocks() {
        TBlock* constant = Block(2, 1);
        TBlock* port = Block(2, 2);
        const TRect before = constant->Rect;
        // Onto the other block.
        Drag({before.Left + 5, before.Top + 5}, {port->Rect.Left + 15, port->Rect.Top + 5});
        // Partly beyond the drawing area.
        TBlock* low = model_->InsertGraphBlock(model_->FindCell(2), 700, {300, 1900, 400, 2000});
        // Kind 700 placed from y 1900 to 2000 in cell 2; the drag below asks for its bottom to
        // reach 2010.
        QVERIFY(low);
        // Clears undo so the insert does not count against the zero expected below.
        model_->ClearUndo();
        const TRect lowBefore = low->Rect;
        form_->SetScrollPosition({200, 2000});
        const QPoint grip = RectCenter(low->Rect);
        // The distance is 2000 - Bottom + 10; with Bottom at 2000, the requested move is 10 units
        // down, past the end of the drawing area.
        Drag(grip, grip + QPoint(0, 2000 - lowBefore.Bottom + 10));
        QCOMPARE(low->Rect, lowBefore);
        QCOMPARE(constant->Rect, before);
        QCOMPARE(model_->UndoCount(), 0);
        // One Exclamation beep per refused drag, two in all.
        QCOMPARE(boxes_->Beeps(),
                 (std::vector<platform::BeepKind>{platform::BeepKind::Exclamation,
                                                  platform::BeepKind::Exclamation}));

        // A comment may lie over function blocks.
        form_->ShowCell(1);
        form_->SetScrollPosition({0, 0});
        TBlock* comment = Block(1, 5);
        const TRect c = comment->Rect;
        TBlock* sum = Block(1, 3);
        // Moves the comment's corner onto the sum block's corner, keeping the grip 2 units inside.
        Drag({c.Left + 2, c.Top + 2},
             {c.Left + 2 + (sum->Rect.Left - c.Left), c.Top + 2 + (sum->Rect.Top - c.Top)});
        // Comments are exempt from the overlap refusal: the comment now overlaps the sum block,
        // and the move counts as one undo step.
        QVERIFY(RectsIntersect(comment->Rect, sum->Rect));
        QCOMPARE(model_->UndoCount(), 1);
    }

    void clickStartsAWireThatConnectsOnTheTarget() {
        TBlockList* cell = model_->FindCell(2);
        TBlock* constant = model_->InsertGraphBlock(cell, 700, {10, 300, 100, 400});
        TBlock* sum = model_->InsertGraphBlock(cell, 200, {300, 300, 400, 400});
        QVERIFY(constant && sum);
        model_->ClearUndo();
        const QPoint source = RectCenter(constant->Rect);
        // Released within 3 units: a click, no move.
        Press(source);
        // Released 2 units right and 2 up from the press, inside the click tolerance: nothing
        // moves, and a new wire starts at the constant.
        Release(source + QPoint(2, -2));
        QCOMPARE(model_->UndoCount(), 0);
        QVERIFY(form_->MouseTool()->IsDrawingWire());
        QCOMPARE(form_->MouseTool()->NewWire()->SourceId, constant->ID);

        // A click beside the blocks adds a bend; the wire goes on.
        Move({200, 500});
        // The move sets the loose end and the click fixes it as a bend: start, bend and loose end
        // make 3 points.
        Click({200, 500});
        QVERIFY(form_->MouseTool()->IsDrawingWire());
        QCOMPARE(form_->MouseTool()->NewWire()->PointCount, 3);
        // The adder has no named inputs: it takes the wire at once.
        Click(RectCenter(sum->Rect));
        QVERIFY(!form_->MouseTool()->IsDrawingWire());
        QVERIFY(sum->GetInput(0));
        QCOMPARE(sum->GetInput(0)->SourceId, constant->ID);
        // Completing the wire is one undo step, and the engine's text form must still agree with
        // the model afterwards.
        QCOMPARE(model_->UndoCount(), 1);
        QVERIFY(EngineMatchesText(*model_));
    }

    void refusedTargetBeepsAndKeepsDrawing() {
        TBlockList* cell = model_->FindCell(2);
        TBlock* a = model_->InsertGraphBlock(cell, 700, {10, 300, 100, 400});
        TBlock* b = model_->InsertGraphBlock(cell, 700, {300, 300, 400, 400});
        Click(RectCenter(a->Rect));
        QVERIFY(form_->MouseTool()->IsDrawingWire());
        Click(RectCenter(b->Rect));
        QVERIFY(form_->MouseTool()->IsDrawingWire());
        QCOMPARE(boxes_->Beeps(), std::vector<platform::BeepKind>{platform::BeepKind::Hand});
        // Between clicks no button is held: the mouse stays free for the menus.
        QVERIFY(!QWidget::mouseGrabber());
        // The right button drops the wire and the mouse.
        Press(RectCenter(b->Rect), Qt::RightButton);
        QVERIFY(!form_->MouseTool()->IsDrawingWire());
        QVERIFY(!form_->MouseTool()->InDrag());
        QVERIFY(!QWidget::mouseGrabber());
        // The right press also opened the block's popup; closing it keeps it from lingering into
        // later tests.
        form_->GraphBlockPopup()->close();
    }

    void wireBetweenClicksHoldsNoGrabAndLeavesNoTrace() {
        TBlock* a = model_->InsertGraphBlock(model_->FindCell(2), 700, {10, 200, 100, 300});
        QVERIFY(a);
        // Scrolls the cell scroller's vertical bar directly, to check that the wire survives
        // scrolling.
        QScrollBar* v = form_->findChild<QScrollArea*>()->verticalScrollBar();
        const QImage before = Painter()->grab().toImage();
        // Sends moves with no button held, as happens between clicks, unlike Move, which reports
        // the left button.
        auto plainMove = [&](QPoint p) {
            SendMouse(Painter(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        };
        // Click, bend, moves without a button, a scroll there and back and repaints.
        Press(RectCenter(a->Rect));
        // While the button is down the painter holds the mouse grab; the release gives it back.
        QVERIFY(QWidget::mouseGrabber() == Painter());
        Release(RectCenter(a->Rect));
        QVERIFY(!QWidget::mouseGrabber());
        plainMove({250, 260});
        // Point 1 is the loose end, and it follows moves made without a button.
        QCOMPARE(form_->MouseTool()->NewWire()->GetPoint(1), QPoint(250, 260));
        Click({250, 260});
        QVERIFY(!QWidget::mouseGrabber());
        plainMove({300, 150});
        // Scrolls 50 down and back with repaints in between; the wire must still be in progress
        // afterwards.
        v->setValue(v->value() + 50);
        Painter()->repaint();
        v->setValue(v->value() - 50);
        plainMove({320, 120});
        Painter()->repaint();
        QVERIFY(form_->MouseTool()->IsDrawingWire());
        // The wire being drawn is visible, so the canvas differs from the snapshot.
        QVERIFY(Painter()->grab().toImage() != before);

        // Escape cancels like the right button; the drawing is as before.
        QTest::keyClick(form_->findChild<QScrollArea*>(), Qt::Key_Escape);
        QVERIFY(!form_->MouseTool()->IsDrawingWire());
        // The count of 1 comes from the block insert alone; cancelling the wire adds no step.
        QCOMPARE(model_->UndoCount(), 1);
        // Equal pixel for pixel to the snapshot: neither the rubber line nor the bend leaves
        // anything behind.
        QCOMPARE(Painter()->grab().toImage(), before);
    }

    void wireTakesNoMoreThanEighteenPoints() {
        TBlock* a = model_->InsertGraphBlock(model_->FindCell(2), 700, {10, 300, 100, 400});
        Click(RectCenter(a->Rect));
        // 25 clicks at alternating heights, well away from the block; the wire stops growing at
        // the cap and keeps drawing.
        for (int i = 0; i < 25; ++i)
            Click({500 + 10 * i, 600 + 20 * (i % 2)});
        QVERIFY(form_->MouseTool()->IsDrawingWire());
        QCOMPARE(form_->MouseTool()->NewWire()->PointCount, TMouseTool::MaxNewWirePoints);
    }

    void inputMenuChoosesOrCancels() {
        TBlockList* cell = model_->FindCell(2);
        TBlock* constant = model_->InsertGraphBlock(cell, 700, {10, 300, 100, 400});
        TBlock* sub = model_->InsertGraphBlock(cell, 201, {300, 300, 400, 400});
        // The engine has an input menu for kind 201; clicking the block opens it, and the chosen
        // entry decides which input takes the wire.
        QVERIFY(MoltraneGetBlockInputMenu(model_->Engine, sub->ID));
        model_->ClearUndo();
        Click(RectCenter(constant->Rect));

        QStringList shown;
        // The menu is handled from a zero-delay timer, which runs while the menu is up during the
        // click below. An index of -1 closes the menu without a choice. shown keeps the texts for
        // the checks.
        auto answer = [&](int index) {
            QTimer::singleShot(0, this, [&, index] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                shown = Texts(menu);
                if (index >= 0)
                    menu->actions().at(index)->trigger();
                menu->close();
            });
        };
        // First round: dismiss the menu; the wire must stay in progress with nothing recorded.
        answer(-1);
        Click(RectCenter(sub->Rect));
        const QString names =
            QString::fromLatin1(MoltraneGetBlockInputMenu(model_->Engine, sub->ID));
        // The menu lists the engine's CRLF-separated input names in order, with empty entries
        // skipped.
        QCOMPARE(shown, names.split("\r\n", Qt::SkipEmptyParts));
        QCOMPARE(shown.size(), 2);
        QVERIFY(form_->MouseTool()->IsDrawingWire());
        QCOMPARE(model_->UndoCount(), 0);

        // Second round: the entry at index 1 is chosen, so input 1 receives the wire and input 0
        // stays empty.
        answer(1);
        Click(RectCenter(sub->Rect));
        QVERIFY(!form_->MouseTool()->IsDrawingWire());
        QVERIFY(sub->GetInput(1));
        QVERIFY(!sub->GetInput(0));
        QCOMPARE(sub->GetInput(1)->SourceId, constant->ID);
    }

    // Nine names are offered, but the menu shows eight. A star at a position in the flag string
    // disables that entry: positions 1 and 3 carry stars, so In1 and In3 are disabled.
    void blockMenuShowsEightNamesWithTheirFlags() {
        std::string names;
        for (int i = 0; i < 9; ++i)
            names += "In" + std::to_string(i) + "\r\n";
        int chosen = 0;
        QStringList shown;
        QList<bool> enabled;
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            shown = Texts(menu);
            for (QAction* a : menu->actions())
                enabled << a->isEnabled();
            // Triggering the action at index 6 makes the call below return 6.
            menu->actions().at(6)->trigger();
            menu->close();
        });
        // ExecuteBlockMenu returns the chosen index; the timer above fires while the menu is open
        // inside this call.
        chosen = form_->ExecuteBlockMenu(names, " * *     ");
        QCOMPARE(shown, (QStringList{"In0", "In1", "In2", "In3", "In4", "In5", "In6", "In7"}));
        QCOMPARE(enabled, (QList<bool>{true, false, true, false, true, true, true, true}));
        QCOMPARE(chosen, 6);

        // Fewer names hide the rest; closing without a click is a dismissal.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            shown = Texts(menu);
            menu->close();
        });
        // Two names without a trailing CRLF still give two entries; closing without a choice
        // yields DismissedInput.
        chosen = form_->ExecuteBlockMenu("X\r\nY", "");
        QCOMPARE(shown, (QStringList{"X", "Y"}));
        QCOMPARE(chosen, TProgramCellForm::DismissedInput);
    }

    void indexLabelFollowsTheParameterThroughUndoAndRedo() {
        CellDisplay().BlockIndicesVisible = true;
        const auto hide = qScopeGuard([] { CellDisplay().BlockIndicesVisible = false; });
        // Index labels are on for this test only, and the scope guard turns them off even when a
        // check fails. Command 20100 inserts a block that ends up last in cell 2 with label 1.
        form_->DoCommand(20100);
        TBlockList* cell = model_->FindCell(2);
        auto* port = static_cast<TGraphBlock*>(cell->Get(cell->Count() - 1));
        QCOMPARE(port->IndexLabel, std::string("1"));
        // Converts the block's TRect into a QRect, so only that part of the canvas is grabbed.
        const QRect area(port->Rect.Left, port->Rect.Top, port->Rect.Width(), port->Rect.Height());
        auto shown = [&] { return Painter()->grab(area).toImage(); };
        const QImage one = shown();

        // Answers the parameter dialog as it appears. Eleven Up presses raise the spin box from 1
        // to 12, and then the button whose text is OK, ampersands removed, is clicked.
        WhenShown<QDialog>([](QDialog& dialog) {
            auto* spin = dialog.findChild<QSpinBox*>();
            for (int i = 1; i < 12; ++i)
                QTest::keyClick(spin, Qt::Key_Up);
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                if (button->text().remove('&') == QStringLiteral("OK"))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        // The right press makes the port current and opens its popup. The popup is closed before
        // its action 620 is triggered directly, and that action opens the dialog answered above.
        Press(RectCenter(port->Rect), Qt::RightButton);
        form_->GraphBlockPopup()->close();
        Item(form_->GraphBlockPopup(), 620)->trigger();
        QCOMPARE(port->IndexLabel, std::string("12"));
        const QImage twelve = shown();
        QVERIFY(twelve != one);

        // Undo restores both the engine parameter and the label, and the painted area matches its
        // first image exactly; redo brings back 12 and its image.
        form_->DoCommand(cmUndo);
        QCOMPARE(std::string(MoltraneGetBlockParam(model_->Engine, port->ID)), "1");
        QCOMPARE(port->IndexLabel, std::string("1"));
        QCOMPARE(shown(), one);
        form_->DoCommand(cmRedo);
        QCOMPARE(port->IndexLabel, std::string("12"));
        QCOMPARE(shown(), twelve);
        // No message box was raised along the way.
        QVERIFY(boxes_->Boxes().empty());
    }

    void rubberBandSelectsTouchedBlocksForAlignment() {
        TBlock* constant = Block(2, 1); // (10,10)-(70,50)
        TBlock* port = Block(2, 2);     // (110,10)-(170,50)
        // Shifts the port 30 down, so it no longer shares the constant's top and alignment has
        // something to change.
        model_->MoveBlocks(model_->FindCell(2), {port}, {0, 30});
        model_->ClearUndo();
        // Command 700 needs a selection: disabled before the band, enabled after it.
        QVERIFY(!form_->IsCommandEnabled(700));
        // The band only touches the constant's bottom and the port's left edge.
        Drag({0, constant->Rect.Bottom}, {port->Rect.Left, 80});
        QCOMPARE(form_->MouseTool()->Selection(), (std::vector<TBlock*>{constant, port}));
        QVERIFY(form_->IsCommandEnabled(700));
        QVERIFY(form_->IsCommandEnabled(155));
        // Command 701 gives the port the constant's top, clears the selection and records one undo
        // step.
        form_->DoCommand(701);
        QCOMPARE(port->Rect.Top, constant->Rect.Top);
        QVERIFY(form_->MouseTool()->Selection().empty());
        QCOMPARE(model_->UndoCount(), 1);
    }

    void selectedGroupMovesTogether() {
        TBlock* constant = Block(2, 1);
        TBlock* port = Block(2, 2);
        const TRect c = constant->Rect;
        const TRect p = port->Rect;
        // The band from (0,0) to (200,60) covers both blocks; dragging one selected block then
        // moves the pair by the same offset.
        Drag({0, 0}, {200, 60});
        QCOMPARE(int(form_->MouseTool()->Selection().size()), 2);
        Drag(RectCenter(port->Rect), RectCenter(port->Rect) + QPoint(100, 100));
        QCOMPARE(constant->Rect.Left - c.Left, port->Rect.Left - p.Left);
        QCOMPARE(constant->Rect.Top - c.Top, port->Rect.Top - p.Top);
        // At least 90 of the 100 units pulled, which leaves room for the grid snap.
        QVERIFY(constant->Rect.Top - c.Top >= 90);
        QCOMPARE(model_->UndoCount(), 1);
        const QPoint start = port->GetInput(0)->GetPoint(0);
        // The wire between them still starts on the moved source's edge.
        const TRect& r = constant->Rect;
        // The first check keeps the point within the rectangle and the second puts it on one of
        // its sides; together they place it on the border.
        QVERIFY(start.x() >= r.Left && start.x() <= r.Right && start.y() >= r.Top &&
                start.y() <= r.Bottom);
        QVERIFY(start.x() == r.Left || start.x() == r.Right || start.y() == r.Top ||
                start.y() == r.Bottom);
    }

    void wireEditSurvivesTheRemovalOfItsBlock() {
        TBlock* port = Block(2, 2);
        // (90,20) lies on the straight wire from (70,20) to (110,20); pulling it down starts a
        // wire edit.
        Press({90, 20});
        Move({90, 100});
        Release({90, 100});
        QVERIFY(form_->MouseTool()->IsEditingWire());
        // Another view deletes the block that owns the wire under edit.
        model_->DeleteBlocksWithUndo(model_->FindCell(2), {port});
        // Deleting the block ends the edit and disables 630. The click and commands that follow
        // must change nothing, leaving only the deletion's undo step.
        QVERIFY(!form_->MouseTool()->IsEditingWire());
        QVERIFY(!form_->IsCommandEnabled(630));
        Click({1000, 1000});
        form_->DoCommand(630);
        form_->DoCommand(631);
        QCOMPARE(model_->UndoCount(), 1);
        QVERIFY(boxes_->Boxes().empty());
    }

    void wireEditEndsQuietlyWithItsCellOrModel() {
        // The cell goes while one of its wires is under edit: the window moves on silently.
        Press({90, 20});
        Move({90, 100});
        Release({90, 100});
        QVERIFY(form_->MouseTool()->IsEditingWire());
        model_->DeleteCellWithUndo(2);
        QCOMPARE(form_->GetCellNumber(), 1);
        QVERIFY(!form_->MouseTool()->IsEditingWire());
        QVERIFY(boxes_->Boxes().empty());
        model_->Undo();
        QCOMPARE(model_->FindCell(2)->Count(), 2);

        // The model goes while a wire is drawn and another edited.
        form_->ShowCell(2);
        // A click on the wire, with no move, also starts an edit.
        Press({90, 20});
        Release({90, 20});
        QVERIFY(form_->MouseTool()->IsEditingWire());
        // Destroying the model clears the tool's cell and edit, and the form then deletes itself;
        // QTRY processes events until that has happened.
        model_.reset();
        QVERIFY(!form_->MouseTool()->IsEditingWire());
        QVERIFY(!form_->MouseTool()->Cell());
        QVERIFY(boxes_->Boxes().empty());
        QTRY_VERIFY(form_.isNull());
    }

    void gridFollowsTheOption() {
        auto colourAt = [&](QPoint p) {
            return Painter()->grab(QRect(p, QSize(1, 1))).toImage().pixelColor(0, 0);
        };
        // Copies of the display settings and colour options so they can be put back at the end.
        const TCellDisplay saved = CellDisplay();
        const TColorOptions options = ColorOptions;
        // Applied colours and comment font reach an open window through ColorsChanged, as
        // the main window's apply calls it.
        ColorOptions.SetColor(cnCellGridColor, ColorValues::Navy);
        ColorOptions.SetColor(cnCellBackgnd, ColorValues::Yellow);
        ColorOptions.SetColor(cnLineColorInt, ColorValues::Red);
        ColorOptions.Fonts[fvCellComment] = {QStringLiteral("Courier"), 12, 3};
        form_->ColorsChanged();
        // (300,300) lies on a grid line and (305,305) on background, so navy and yellow show that
        // both colours were applied.
        QCOMPARE(colourAt({300, 300}), QColor(0, 0, 128));
        QCOMPARE(colourAt({305, 305}), QColor(255, 255, 0));
        const TInputLine* wire = Block(2, 2)->GetInput(0);
        QVERIFY(wire);
        const QPoint end = wire->GetPoint(wire->PointCount - 1);
        // The pixel halfway along the port's input wire, on its last point's row, shows the red
        // line colour.
        QCOMPARE(colourAt(QPoint((wire->GetPoint(0).x() + end.x()) / 2, end.y())),
                 QColor(255, 0, 0));
        // A text block inserted now takes its font from the comment font option; the style value 3
        // shows up as Bold | Italic.
        TBlock* comment = model_->InsertTextBlock(model_->FindCell(2), {10, 400, 200, 500});
        QVERIFY(comment);
        const auto* text = static_cast<TTextBlock*>(comment);
        QCOMPARE(text->FontName, std::string("Courier"));
        QCOMPARE(text->FontSize, 12);
        QCOMPARE(text->FontStyle, TTextBlock::Bold | TTextBlock::Italic);
        CellDisplay().CellGridVisible = false;
        // Hiding the grid takes effect on the nmGridOptions notice, after which (300,300) shows
        // background.
        model_->NotifyViews(nmGridOptions, 0);
        QCOMPARE(colourAt({300, 300}), QColor(255, 255, 0));

        // A window opened later paints with the table from its first paint.
        CellDisplay() = saved;
        auto* later = Open(1);
        QVERIFY(QTest::qWaitForWindowExposed(later));
        // Reads from the later form's own painter, so that form's first paint must already use the
        // yellow background.
        QCOMPARE(later->CellPainter()->grab(QRect(305, 305, 1, 1)).toImage().pixelColor(0, 0),
                 QColor(255, 255, 0));
        ColorOptions = options;
        CellDisplay() = saved;
    }

    void copyPasteAndDeleteSelection() {
        Drag({0, 0}, {200, 60});
        QCOMPARE(int(form_->MouseTool()->Selection().size()), 2);
        QVERIFY(form_->IsCommandEnabled(153));
        // Command 153 copies the two selected blocks and enables 154, which pastes them.
        form_->DoCommand(153);
        QVERIFY(form_->IsCommandEnabled(154));
        form_->SetScrollPosition({0, 0});
        form_->DoCommand(154);
        TBlockList* cell = model_->FindCell(2);
        // Paste adds two blocks, taking cell 2 from 2 to 4.
        QCOMPARE(cell->Count(), 4);
        // The pasted blocks are the new selection, 20 below the lowest block.
        const auto& pasted = form_->MouseTool()->Selection();
        QCOMPARE(int(pasted.size()), 2);
        // Both originals end at bottom 50, so the copies land with top 70.
        for (TBlock* b : pasted)
            QCOMPARE(b->Rect.Top, 70);

        // Command 155 deletes the selection, here the pasted pair, bringing the count back to 2.
        form_->DoCommand(155);
        QCOMPARE(cell->Count(), 2);
        QVERIFY(form_->MouseTool()->Selection().empty());
        QVERIFY(EngineMatchesText(*model_));

        // Pasted far below the view: the view follows.
        TBlock* low = model_->InsertGraphBlock(cell, 700, {10, 1500, 100, 1600});
        // The low block ends at 1600, so the paste lands at 1620. The view then scrolls to 1620 -
        // 200 = 1420, unless the bar's maximum is smaller.
        QVERIFY(low);
        form_->DoCommand(154);
        QCOMPARE(form_->ScrollPosition().y(),
                 std::min(low->Rect.Bottom + 20 - 200,
                          form_->CellScroller()->verticalScrollBar()->maximum()));
        QVERIFY(boxes_->Boxes().empty());
    }

    void rightClickOpensTheMenuOfWhatLiesThere() {
        TBlock* port = Block(2, 2);
        Press(RectCenter(port->Rect), Qt::RightButton);
        QVERIFY(form_->GraphBlockPopup()->isVisible());
        // The right press also makes the block current.
        QCOMPARE(form_->CurrentBlock(), port);
        QCOMPARE(Texts(form_->GraphBlockPopup()),
                 (QStringList{"Eigenschaften...", "Hilfe zum Blocktyp", "Bitmap \u00E4ndern...",
                              "Blockinhalt \u00FCberwachen"}));
        // The analog output can be watched.
        QVERIFY(Item(form_->GraphBlockPopup(), 500)->isEnabled());
        QVERIFY(Item(form_->GraphBlockPopup(), 622)->isEnabled());
        form_->GraphBlockPopup()->close();

        // A right press on empty canvas gives the local menu and no current block.
        Press({1000, 1000}, Qt::RightButton);
        QVERIFY(form_->LocalMenu()->isVisible());
        QCOMPARE(form_->CurrentBlock(), nullptr);
        QCOMPARE(Texts(form_->LocalMenu()),
                 (QStringList{"Ausschneiden", "&Kopieren", "Einf\u00FCgen", "L\u00F6schen",
                              "Haltepunkt umschalten", "Bis hierher ausf\u00FChren"}));
        QVERIFY(!Item(form_->LocalMenu(), 152)->isEnabled());
        QVERIFY(Item(form_->LocalMenu(), 300)->isEnabled());
        form_->LocalMenu()->close();

        // The wire into the port, drawn from (70,20) to (110,20).
        Press({90, 20}, Qt::RightButton);
        QVERIFY(form_->LinePopupMenu()->isVisible());
        QVERIFY(Item(form_->LinePopupMenu(), 630)->isEnabled());
        // Action 630 removes the wire from the port's input as one undo step; afterwards 630 is
        // disabled.
        Item(form_->LinePopupMenu(), 630)->trigger();
        form_->LinePopupMenu()->close();
        QVERIFY(!port->GetInput(0));
        QCOMPARE(model_->UndoCount(), 1);
        QVERIFY(!form_->IsCommandEnabled(630));
    }

    void wireEditAddsAndDeletesBends() {
        TBlock* port = Block(2, 2);
        // Grab the straight wire in its middle and pull a bend down.
        Press({90, 20});
        QVERIFY(form_->MouseTool()->IsEditingWire());
        Move({90, 100});
        Release({90, 100});
        // The edited wire is separate from the model's: it has 3 points while the port's input
        // keeps 2 until the click elsewhere.
        QCOMPARE(form_->MouseTool()->EditedWire()->PointCount, 3);
        QCOMPARE(port->GetInput(0)->PointCount, 2);
        // A click elsewhere hands the edited wire to the model.
        Click({1000, 1000});
        QVERIFY(!form_->MouseTool()->IsEditingWire());
        QCOMPARE(port->GetInput(0)->PointCount, 3);
        QCOMPARE(model_->UndoCount(), 1);

        const QPoint bend = port->GetInput(0)->GetPoint(1);
        // A right press on the bend opens the wire menu with 631 enabled; 631 removes the bend as
        // the second undo step.
        Press(bend, Qt::RightButton);
        QVERIFY(form_->LinePopupMenu()->isVisible());
        QVERIFY(Item(form_->LinePopupMenu(), 631)->isEnabled());
        Item(form_->LinePopupMenu(), 631)->trigger();
        form_->LinePopupMenu()->close();
        QCOMPARE(port->GetInput(0)->PointCount, 2);
        QCOMPARE(model_->UndoCount(), 2);
    }

    void editedWiresStayOnTheCanvas() {
        // All four line colours are set to red, so the wire is red whatever its type; the guard
        // restores the settings even on failure.
        const TCellDisplay saved = CellDisplay();
        const auto restore = qScopeGuard([saved] { CellDisplay() = saved; });
        const QColor red(255, 0, 0);
        CellDisplay().LineColorInt = CellDisplay().LineColorText = red;
        CellDisplay().LineColorTime = CellDisplay().LineColorDate = red;
        TBlock* port = Block(2, 2);
        const QPoint middle = (port->GetInput(0)->GetPoint(0) + port->GetInput(0)->GetPoint(1)) / 2;
        // The wire is checked before the edits, after each one and after the undo, so every stage
        // must repaint it completely.
        QVERIFY(Painted(*port->GetInput(0), red));
        // A bend pulled out of the wire; a click elsewhere hands the wire to the model.
        Drag(middle, middle + QPoint(0, 100));
        Click({1000, 1000});
        QCOMPARE(port->GetInput(0)->PointCount, 3);
        QVERIFY(Painted(*port->GetInput(0), red));
        // The bend dragged on; a right click elsewhere ends the edit.
        const QPoint bend = port->GetInput(0)->GetPoint(1);
        // The bend is dragged 60 to the right; the right press elsewhere ends the edit and opens
        // the local menu, which is then closed.
        Drag(bend, bend + QPoint(60, 0));
        Press({1000, 1000}, Qt::RightButton);
        form_->LocalMenu()->close();
        QCOMPARE(port->GetInput(0)->GetPoint(1), bend + QPoint(60, 0));
        QVERIFY(Painted(*port->GetInput(0), red));
        // The bend deleted from the wire's menu after a click on it, and again after an undo.
        Press(port->GetInput(0)->GetPoint(1));
        Release(port->GetInput(0)->GetPoint(1));
        Press(port->GetInput(0)->GetPoint(1), Qt::RightButton);
        Item(form_->LinePopupMenu(), 631)->trigger();
        form_->LinePopupMenu()->close();
        QCOMPARE(port->GetInput(0)->PointCount, 2);
        QVERIFY(Painted(*port->GetInput(0), red));
        // Command 150 brings back the deleted bend, giving 3 points before the second deletion.
        form_->DoCommand(150);
        QCOMPARE(port->GetInput(0)->PointCount, 3);
        Press(port->GetInput(0)->GetPoint(1), Qt::RightButton);
        Item(form_->LinePopupMenu(), 631)->trigger();
        form_->LinePopupMenu()->close();
        QCOMPARE(port->GetInput(0)->PointCount, 2);
        QVERIFY(Painted(*port->GetInput(0), red));
    }

    void rubberLineLeavesAtTheOutputPoint() {
        TBlock* a = model_->InsertGraphBlock(model_->FindCell(2), 700, {10, 200, 100, 300});
        QVERIFY(a);
        const QImage before = Painter()->grab(QRect(0, 0, 500, 500)).toImage();
        // A click above the block's centre, then the mouse goes off to the right.
        Click({RectCenter(a->Rect).x(), a->Rect.Top + 3});
        SendMouse(Painter(), QEvent::MouseMove, {300, 250}, Qt::NoButton, Qt::NoButton);
        // The click was 3 units below the block's top. Point 0 is the connection point on the
        // block's edge facing the mouse, as ConnectionPoint computes it, not the click position.
        QCOMPARE(form_->MouseTool()->NewWire()->GetPoint(0), ConnectionPoint(a->Rect, {300, 250}));
        QVERIFY(Painter()->grab(QRect(0, 0, 500, 500)).toImage() != before);
        // The right button cancels it; nothing of it stays.
        Press({300, 250}, Qt::RightButton);
        form_->LocalMenu()->close();
        QVERIFY(!form_->MouseTool()->IsDrawingWire());
        QCOMPARE(Painter()->grab(QRect(0, 0, 500, 500)).toImage(), before);
    }

    void alignedGroupMoveSnapsEveryBlock() {
        TBlock* constant = Block(2, 1);
        TBlock* port = Block(2, 2);
        // The port lies off the grid, placed while aligning was off.
        CellDisplay().CellAlignAtGrid = false;
        // Moves the port 3 right and 4 down while aligning is off, leaving it off the grid.
        model_->MoveBlocks(model_->FindCell(2), {port}, {3, 4});
        CellDisplay().CellAlignAtGrid = true;
        // A band to (250,100) selects both blocks despite the port's shift.
        Drag({0, 0}, {250, 100});
        QCOMPARE(int(form_->MouseTool()->Selection().size()), 2);
        Drag(RectCenter(constant->Rect), RectCenter(constant->Rect) + QPoint(100, 100));
        for (const TBlock* block : {constant, port}) {
            // SnapToGrid leaves on-grid values unchanged, so equality puts each block's corner on
            // the grid, the shifted port included.
            QCOMPARE(block->Rect.Left, SnapToGrid(block->Rect.Left));
            QCOMPARE(block->Rect.Top, SnapToGrid(block->Rect.Top));
        }
        // The pair keeps its layout: the port still lies more than 90 right of the constant.
        QVERIFY(port->Rect.Left - constant->Rect.Left > 90);
    }

    void whileSimulatingOnlyTheDebugCommandsWork() {
        TBlock* port = Block(2, 2);
        // Makes the port current and selects both blocks first, so commands needing a block or a
        // selection have one.
        Press(RectCenter(port->Rect), Qt::RightButton);
        form_->GraphBlockPopup()->close();
        Drag({0, 0}, {200, 60});
        // Of the commands checked, 300, 301, 500 and 622 stay enabled under ssStopped, and the
        // rest are disabled.
        model_->SimState = ssStopped;
        for (int cmd : {102, 152, 153, 155, 601, 620, 621, 700, 20700, 29999})
            QVERIFY2(!form_->IsCommandEnabled(cmd), qPrintable(QString::number(cmd)));
        for (int cmd : {300, 301, 500, 622})
            QVERIFY2(form_->IsCommandEnabled(cmd), qPrintable(QString::number(cmd)));
        // Left presses do nothing then.
        const TRect before = port->Rect;
        Drag(RectCenter(port->Rect), RectCenter(port->Rect) + QPoint(0, 200));
        QCOMPARE(port->Rect, before);
        // ssChanged enables the editing commands again.
        model_->SimState = ssChanged;
        QVERIFY(form_->IsCommandEnabled(20700));
        QVERIFY(form_->IsCommandEnabled(601));
    }

    void paletteCommandsInsertIntoTheVisibleArea() {
        // Scrolled to (500,600), commands 20700 and 29999 each insert one block; both top-left
        // corners must lie in the viewport at that scroll position.
        form_->SetScrollPosition({500, 600});
        form_->DoCommand(20700);
        form_->DoCommand(29999);
        TBlockList* cell = model_->FindCell(2);
        QCOMPARE(cell->Count(), 4);
        const QRect visible(form_->ScrollPosition(), form_->CellScroller()->viewport()->size());
        for (int i = 2; i < 4; ++i) {
            const TRect& r = cell->Get(i)->Rect;
            QVERIFY(visible.contains(QPoint(r.Left, r.Top)));
        }
        // The block from 29999 reports kind code 1; the two inserts are two undo steps.
        QCOMPARE(cell->Get(3)->KindCode(), 1);
        QCOMPARE(model_->UndoCount(), 2);
    }

    void deletedCellsMoveTheWindowOn() {
        QPointer<TProgramCellForm> first = Open(1);
        QPointer<TProgramCellForm> last = Open(3);
        // Each form moves to another cell when its own cell is deleted; every number is checked
        // right after its deletion.
        model_->DeleteCellWithUndo(1);
        QCOMPARE(first->GetCellNumber(), 2);
        model_->DeleteCellWithUndo(3);
        QCOMPARE(last->GetCellNumber(), 2);
        QCOMPARE(form_->GetCellNumber(), 2);
        // Once cell 2 is gone as well, all three forms close; QTRY waits for their deletion.
        model_->DeleteCellWithUndo(2);
        QTRY_VERIFY(first.isNull() && last.isNull() && form_.isNull());
        // The cells come back with undo; a new window shows one again.
        model_->Undo();
        // Undo restores the cells but not the closed forms, so a new form is opened.
        form_ = Open(2);
        QCOMPARE(form_->GetCellNumber(), 2);
    }

    void removedSelectedBlocksLeaveTheSelection() {
        Drag({0, 0}, {200, 60});
        QCOMPARE(int(form_->MouseTool()->Selection().size()), 2);
        // Deleting one selected block drops it from the selection and keeps the other.
        model_->DeleteBlocksWithUndo(model_->FindCell(2), {Block(2, 1)});
        QCOMPARE(form_->MouseTool()->Selection(), std::vector<TBlock*>{Block(2, 2)});
    }

    void dragOutsideScrollsInGrowingSteps() {
        form_->resize(300, 250);
        QTest::qWait(0);
        QScrollBar* h = form_->CellScroller()->horizontalScrollBar();
        QScrollBar* v = form_->CellScroller()->verticalScrollBar();
        // Starts 70 left of the horizontal end, so at most 70 units of scrolling remain.
        h->setValue(h->maximum() - 70);
        v->setValue(0);
        // A rubber band dragged beyond the right edge.
        const QPoint start(h->value() + 50, 600 > 0 ? 100 : 0);
        Press(start);
        // The move goes 30 beyond the viewport's right edge while the button is held, which starts
        // auto-scrolling.
        const int beyond = h->value() + form_->CellScroller()->viewport()->width() + 30;
        Move({beyond, 100});
        QVERIFY(form_->IsAutoScrolling());
        // The first Idle, at the unchanged clock, scrolls nothing.
        QVERIFY(form_->Idle(nullptr));
        QCOMPARE(h->value(), h->maximum() - 70);
        std::vector<int> intervals;
        std::vector<int> positions;
        // Each round advances the fake clock by 200. The distance to the end goes from 70 to 50,
        // 30 and 10: 20 per step, with the last step cut to 10 at the maximum. Meanwhile the
        // interval shrinks until it rests at 20.
        for (int i = 0; i < 6; ++i) {
            now_ += 200;
            QVERIFY(form_->Idle(nullptr));
            intervals.push_back(form_->ScrollInterval());
            positions.push_back(h->maximum() - h->value());
        }
        QCOMPARE(intervals, (std::vector<int>{120, 90, 60, 30, 20, 20}));
        QCOMPARE(positions, (std::vector<int>{50, 30, 10, 0, 0, 0}));
        // Only the horizontal bar moves for a drag beyond the right edge.
        QCOMPARE(v->value(), 0);
        // Back inside the view the scrolling stops.
        Move({h->value() + 20, 100});
        QVERIFY(!form_->IsAutoScrolling());
        // Idle reports false once nothing is scrolling.
        QVERIFY(!form_->Idle(nullptr));
        // The release ends the rubber band that the press began.
        Release({h->value() + 20, 100});
    }

    void desktopKeepsCellAndScrollPosition() {
        form_->SetScrollPosition({120, 340});
        TDesktopWriter writer;
        // The record is read back through the class registry into the same area; the new form must
        // show cell 2 at the saved scroll position.
        form_->SaveDesktopRecord(writer);
        // After the manual delete form_ is null until the restored form is assigned.
        delete form_;
        TDesktopReader reader(writer.Data());
        auto* restored = qobject_cast<TProgramCellForm*>(
            TMDIChildForm::LoadDesktopRecord(reader, area_, model_.get()));
        QVERIFY(restored);
        form_ = restored;
        QCOMPARE(restored->GetCellNumber(), 2);
        // QTRY retries while events are processed until the restored position shows.
        QTRY_COMPARE(restored->ScrollPosition(), QPoint(120, 340));
        QVERIFY(boxes_->Boxes().empty());
    }

    void desktopSkipsTheEditorOfACellTheProjectLacks() {
        // A new cell, never saved: the project read again at the next start lacks it.
        model_->InsertNewCell(-1);
        // The new cell's number is taken from the last cell.
        const int number = model_->GetCell(model_->CellCount() - 1)->CellNumber;
        form_->ShowCell(number);
        TDesktopWriter writer;
        form_->SaveDesktopRecord(writer);
        delete form_;
        // Reloading the sample project drops the unsaved cell.
        model_ = LoadModel(SampleProject());
        TDesktopReader reader(writer.Data());
        // No form is returned and no window added; one message box joins the skip notice with the
        // form's not-found text for that number.
        QVERIFY(!TMDIChildForm::LoadDesktopRecord(reader, area_, model_.get()));
        QVERIFY(area_->subWindowList().isEmpty());
        QCOMPARE(boxes_->Boxes().size(), size_t(1));
        QCOMPARE(boxes_->Boxes()[0].text,
                 QString::fromUtf8("Ein Fenster der Desktop-Datei wird übersprungen:\r\n"
                                   "Programmzelle %1 nicht gefunden")
                     .arg(number));
    }

    void currentItemIsCrossedOut() {
        TBlock* port = Block(2, 2);
        auto redAt = [&](QPoint p) {
            const QImage image = Painter()->grab(QRect(0, 0, 300, 300)).toImage();
            return image.pixelColor(p) == QColor(Qt::red);
        };
        // A point 2 units up and left of the port's corner, which is red only while the port is
        // the current item.
        const QPoint onDiagonal(port->Rect.Left - 2, port->Rect.Top - 2);
        QVERIFY(!redAt(onDiagonal));
        model_->SetCurrentItem(port->ID);
        QVERIFY(redAt(onDiagonal));
        // Current item -1 clears it, and the red mark goes away.
        model_->SetCurrentItem(-1);
        QVERIFY(!redAt(onDiagonal));
    }

    void projectTreeReachesTheWindowThroughItsHooks() {
        // After a second registration, following the one in initTestCase, the class can still be
        // found by name.
        RegisterProgramCellForm();
        QVERIFY(FindMDIChildClass(QStringLiteral("TProgramCellForm")));
        QCOMPARE(CellEditors.CellOf(form_), 2);
        CellEditors.ShowCell(form_, 3);
        QCOMPARE(form_->GetCellNumber(), 3);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Programmzelleneditor - Drei"));
        // A form made through the hook shows no cell yet (0), and a plain MDI child is not a cell
        // editor (-1).
        TMDIChildForm* made = CellEditors.Create(model_.get());
        QCOMPARE(CellEditors.CellOf(made), 0);
        delete made;
        auto* other = new TMDIChildForm(model_.get());
        QCOMPARE(CellEditors.CellOf(other), -1);
        delete other;
    }

    void f1OpensTheWindowHelp() {
        QList<QUrl> opened;
        // Help requests are captured in opened instead of being opened; returning true reports
        // success.
        platform::SetHelpOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        // Creates a help directory with the page 10000.html in the work directory; F1 in the
        // window must open that page.
        QDir(workDir_.path()).mkpath("Quendal.hlp");
        QFile page(workDir_.filePath("Quendal.hlp/10000.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        platform::SetHelpFile(workDir_.filePath("Quendal.hlp"));
        HelpUsed = false;
        // A program-wide F1 elsewhere does not take the window's key.
        QAction contents(QStringLiteral("Inhalt"), area_);
        contents.setShortcut(Qt::Key_F1);
        contents.setShortcutContext(Qt::ApplicationShortcut);
        area_->addAction(&contents);
        int contentsShown = 0;
        // Counts triggers of the program-wide F1 action, which must stay at zero while the form
        // has focus.
        connect(&contents, &QAction::triggered, this, [&] { ++contentsShown; });
        form_->CellScroller()->setFocus();
        QTest::keyClick(form_->CellScroller(), Qt::Key_F1);
        QCOMPARE(contentsShown, 0);
        // Resets the opener before the checks, so it no longer refers to the local list once the
        // test returns.
        platform::SetHelpOpener({});
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().toString().endsWith("10000.html"));
        // HelpUsed was cleared above and must be set after F1.
        QVERIFY(HelpUsed);
    }
};

// QTEST_MAIN supplies main with a QApplication, which the widgets, popups and event loop used here
// need.
QTEST_MAIN(TestCellForm)
#include "tst_cellwindow_cellform.moc"
