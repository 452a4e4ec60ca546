/*
 * Edits one program cell of a TQuendalModel in an MDI child window. A fixed-size paint box sits in
 * a scroll area, and the window's event filter passes painting, mouse and key events on to
 * TMouseTool, which does the editing and reports the areas to repaint. Commands from the context
 * menus, and those routed in from the main window, go through IsCommandEnabled and DoCommand,
 * which mostly forward to the model. UpdateAspekt reacts to the model's notifications by
 * repainting, updating the caption or moving to another cell when its own cell is deleted. While a
 * grabbed drag is outside the viewport, Idle scrolls on the replaceable Clock. The desktop stores
 * the cell number and the packed scroll position.
 */
#include "graphical/editors/cellform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "framework/application.h"
#include "framework/commands.h"
#include "framework/paintbox.h"
#include "framework/utils.h"
#include "graphical/dialogs/coloroptions.h"
#include "graphical/editors/mousetool.h"
#include "graphical/mainwindow/projectcontroller.h"
#include "graphical/model/blocklist.h"
#include "graphical/model/graphblock.h"
#include "graphical/model/quendalmodel.h"
#include "platform/qt/ansi.h"
#include "platform/system.h"

namespace {

// Insertion commands cover 20000 to 29999. 29999 inserts a comment block, and any other number in
// the range inserts the block type cmd - 20000, so 20700 inserts type 700.
enum TCellCommand : int {
    cmAddWatch = 500,
    cmNewCell = 601,
    cmProperties = 620,
    cmSelectGlyph = 621,
    cmBlockHelp = 622,
    cmSplitConnection = 630,
    cmDeleteBend = 631,
    cmAlignLeft = 700,
    cmAlignBottom = 703,
    cmFirstBlockType = 20000,
    cmCommentBlock = 29999,
};

// TagOf returns this value for an action without data; since no command uses 0, OnMenuCommand and
// OnLocalMenuPopup skip such actions.
constexpr int TagProperty = 0; // QAction property index for the command number
// Milliseconds between autoscroll steps. Each step shortens the interval by 30 down to 20, so the
// steps come after 120, 90, 60, 30 and then 20 ms each time.
constexpr int FirstScrollInterval = 150;
constexpr int ScrollIntervalStep = 30;
constexpr int ShortestScrollInterval = 20;
// Each autoscroll step moves a scroll bar by at most two grid steps.
constexpr int ScrollStep = 2 * GridSize;
// A pasted position closer than this to the right or bottom edge also counts as out of view.
constexpr int PasteMargin = 50;
// When scrolling for a paste, the pasted position ends up this far from the left or top edge.
constexpr int PasteScrollBack = 200;

int TagOf(const QAction* action) {
    // An action without data gives 0.
    return action->data().isValid() ? action->data().toInt() : TagProperty;
}

TRect Inflated(const TRect& r, int d) {
    // Grows the rectangle by d on each of its four sides.
    return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d};
}

// The grid tile: background with one dot in the grid colour per grid step.
QImage GridTile(const QColor& background, const QColor& dot) {
    QImage tile(GridSize, GridSize, QImage::Format_RGB32);
    tile.fill(background);
    // A single dot at the tile's top-left corner. Tiling from a grid-aligned origin puts one dot
    // on every grid point.
    tile.setPixelColor(0, 0, dot);
    return tile;
}

} // namespace

// Static and assignable, so the autoscroll timing can run on another clock.
std::function<uint64_t()> TProgramCellForm::Clock = [] { return platform::MillisecondClock(); };

TProgramCellForm::TProgramCellForm(TModel* model, QWidget* parent) : TMDIChildForm(model, parent) {
    setWindowTitle(QStringLiteral("Zelleneditor"));

    cellScroller_ = new QScrollArea;
    cellScroller_->setObjectName(QStringLiteral("CellScroller"));
    cellScroller_->setFrameShape(QFrame::NoFrame);
    cellScroller_->setFocusPolicy(Qt::StrongFocus);
    cellPainter_ = new THandlePaintBox;
    cellPainter_->setObjectName(QStringLiteral("CellPainter"));
    // The paint box always has the full cell size; the scroll area shows a part of it.
    cellPainter_->setFixedSize(CellSize, CellSize);
    cellPainter_->setMouseTracking(true);
    cellPainter_->OnPaint = [this](THandlePaintBox*, QPainter& painter) {
        CellPainterPaint(painter);
    };
    cellScroller_->setWidget(cellPainter_);
    cellScroller_->horizontalScrollBar()->setSingleStep(GridSize);
    cellScroller_->verticalScrollBar()->setSingleStep(GridSize);
    // The painter's events give paint clips and mouse input, the scroller's give keys, and the
    // viewport's give the resizes that ApplyPendingScroll waits for.
    cellPainter_->installEventFilter(this);
    cellScroller_->installEventFilter(this);
    cellScroller_->viewport()->installEventFilter(this);
    setWidget(cellScroller_);

    localMenu_ = new QMenu(this);
    localMenu_->setObjectName(QStringLiteral("LocalMenu"));
    AddItem(localMenu_, QStringLiteral("Ausschneiden"), cmCut, QKeySequence(Qt::CTRL | Qt::Key_X));
    AddItem(localMenu_, QStringLiteral("&Kopieren"), cmCopy, QKeySequence(Qt::CTRL | Qt::Key_C));
    AddItem(localMenu_, QStringLiteral("Einfügen"), cmPaste, QKeySequence(Qt::CTRL | Qt::Key_V));
    AddItem(localMenu_, QStringLiteral("Löschen"), cmDelete, QKeySequence(Qt::Key_Delete));
    localMenu_->addSeparator();
    AddItem(localMenu_, QStringLiteral("Haltepunkt umschalten"), cmToggleBreakpoint,
            QKeySequence(Qt::CTRL | Qt::Key_F8));
    AddItem(localMenu_, QStringLiteral("Bis hierher ausführen"), cmRunToCell,
            QKeySequence(Qt::Key_F4));

    graphBlockPopup_ = new QMenu(this);
    graphBlockPopup_->setObjectName(QStringLiteral("GraphBlockPopup"));
    AddItem(graphBlockPopup_, QStringLiteral("Eigenschaften..."), cmProperties);
    graphBlockPopup_->addSeparator();
    AddItem(graphBlockPopup_, QStringLiteral("Hilfe zum Blocktyp"), cmBlockHelp);
    AddItem(graphBlockPopup_, QStringLiteral("Bitmap ändern..."), cmSelectGlyph);
    graphBlockPopup_->addSeparator();
    AddItem(graphBlockPopup_, QStringLiteral("Blockinhalt überwachen"), cmAddWatch);

    dllBlockPopupMenu_ = new QMenu(this);
    dllBlockPopupMenu_->setObjectName(QStringLiteral("DLLBlockPopupMenu"));
    // One action per slot of blockMenuItems_. ExecuteBlockMenu fills in their texts each time the
    // menu is used.
    for (int i = 0; i < int(blockMenuItems_.size()); ++i) {
        QAction* item = dllBlockPopupMenu_->addAction(QString());
        item->setObjectName(QStringLiteral("BlockMenuItem%1").arg(i));
        // A click only records the index; ExecuteBlockMenu reads it once exec returns.
        ConnectCommand(item, this, [this, i] { OnBlockMenuItemClick(i); });
        blockMenuItems_[i] = item;
    }

    linePopupMenu_ = new QMenu(this);
    linePopupMenu_->setObjectName(QStringLiteral("LinePopupMenu"));
    AddItem(linePopupMenu_, QStringLiteral("Verbindung trennen"), cmSplitConnection);
    AddItem(linePopupMenu_, QStringLiteral("Knickpunkt entfernen"), cmDeleteBend);

    // Enabling is refreshed just before each of these menus opens. The block menu is left out
    // because ExecuteBlockMenu sets its items itself.
    for (QMenu* menu : {localMenu_, graphBlockPopup_, linePopupMenu_})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnLocalMenuPopup(menu); });

    mouseTool_ = std::make_unique<TMouseTool>(cellPainter_);
    mouseTool_->OnExecuteBlockMenu = [this](const std::string& menu, const std::string& flags) {
        return ExecuteBlockMenu(menu, flags);
    };
    // The colours and comment font are taken once at start; later changes come through
    // ColorsChanged.
    ColorsChanged();
}

TProgramCellForm::~TProgramCellForm() {
    // The tool reaches into the cell's wires; it goes before the widgets.
    mouseTool_.reset();
}

QAction* TProgramCellForm::AddItem(QMenu* menu, const QString& caption, int tag,
                                   const QKeySequence& key) {
    QAction* item = menu->addAction(caption);
    // The command number is kept as the action's data, which TagOf reads back.
    item->setData(tag);
    // Shown in the menu only: the main window's menus own these keys and route the commands
    // here, so the window adds no second, ambiguous shortcut.
    if (!key.isEmpty())
        item->setShortcut(key);
    // A triggered item runs through OnMenuCommand, which checks the command again before running
    // it.
    ConnectCommand(item, this, [this, item] { OnMenuCommand(item); });
    return item;
}

TQuendalModel* TProgramCellForm::QModel() const {
    // Null when the model is no TQuendalModel; callers check this.
    return dynamic_cast<TQuendalModel*>(Model());
}

TBlock* TProgramCellForm::CurrentBlock() const {
    if (!cell_ || currentBlockId_ == 0)
        return nullptr;
    // The block is looked up by its ID on each call, so a deleted block gives null rather than a
    // stale pointer.
    TBlock* block = cell_->FindBlock(currentBlockId_);
    // The ID is compared again, so a different block returned by the lookup does not count.
    return block && block->ID == currentBlockId_ ? block : nullptr;
}

void TProgramCellForm::ShowCell(int cellNumber) {
    // Asking for the shown cell again changes nothing; without a cell, the lookup is done again.
    if (cellNumber == GetCellNumber() && cell_)
        return;
    TQuendalModel* model = QModel();
    cell_ = model ? model->FindCell(cellNumber) : nullptr;
    // cell_ is set only when the model exists, so the model can be used here.
    cellIndex_ = cell_ ? model->IndexOfCell(cellNumber) : -1;
    // Per-cell state is reset so that no selection, menu target or grab carries over to the new
    // cell.
    currentBlockId_ = 0;
    autoScrolling_ = false;
    SetCapturing(false);
    mouseTool_->SetCell(model, cell_);
    UpdateCaption();
    cellPainter_->update();
}

int TProgramCellForm::GetCellNumber() const {
    return cell_ ? cell_->CellNumber : 0;
}

void TProgramCellForm::ShowAndFocus() {
    cellScroller_->setFocus();
    show();
}

void TProgramCellForm::UpdateCaption() {
    QString caption = QStringLiteral("Programmzelleneditor");
    if (cell_) {
        TQuendalModel* model = QModel();
        const bool breakpoint = model && model->HasBreakpoint(cell_->CellNumber);
        // For example "Programmzelleneditor - " followed by the quoted cell name and "
        // [Haltepunkt]" when the cell has a breakpoint.
        caption += QStringLiteral(" - %1%2").arg(
            MessageQuote(cell_->Name), breakpoint ? QStringLiteral(" [Haltepunkt]") : QString());
    }
    setWindowTitle(caption);
}

void TProgramCellForm::CellPainterPaint(QPainter& painter) {
    const TCellDisplay& display = CellDisplay();
    // paintClip_ is set by the Paint case in eventFilter just before this runs; when it is empty
    // the whole box is drawn.
    const QRect clip = paintClip_.isEmpty() ? cellPainter_->rect() : paintClip_;
    if (display.CellGridVisible) {
        const QImage tile = GridTile(display.CellBackgnd, display.CellGridColor);
        // The start is rounded down to a grid multiple so that the dots stay on the grid: with a
        // grid step of 8, a clip from x 37 is tiled from 32.
        const int left = clip.left() / GridSize * GridSize;
        const int top = clip.top() / GridSize * GridSize;
        painter.drawTiledPixmap(QRect(left, top, clip.right() + 1 - left, clip.bottom() + 1 - top),
                                QPixmap::fromImage(tile));
    } else {
        painter.fillRect(clip, display.CellBackgnd);
    }
    if (cell_) {
        // QRect's right and bottom are inclusive, so 1 is added for the cell's rectangle.
        const TRect r{clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1};
        // Blocks are drawn first, so the wires lie on top of them.
        cell_->DrawBlocks(painter, r);
        cell_->DrawWires(painter, r);
    }
    // The tool's feedback and then the current item's mark are drawn over the whole cell.
    mouseTool_->DrawFeedback(painter);
    TQuendalModel* model = QModel();
    if (cell_ && model && model->CurrentItem > 0)
        cell_->MarkBlock(painter, model->CurrentItem);
}

void TProgramCellForm::InvalidateCellRect(const TRect& r) {
    // Width + 1 and Height + 1 make the repaint cover the Right and Bottom edges too.
    if (!r.IsEmpty())
        cellPainter_->update(QRect(r.Left, r.Top, r.Width() + 1, r.Height() + 1));
}

bool TProgramCellForm::eventFilter(QObject* watched, QEvent* event) {
    return platform::GuardEvent(event, [&] {
        if (watched == cellPainter_) {
            switch (event->type()) {
            case QEvent::Paint:
                // The painter's own clip is in device units; the event names the area in ours.
                paintClip_ = static_cast<QPaintEvent*>(event)->rect();
                // No return here, so the event still goes on to the paint box and its painter.
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                CellPainterMouseDown(static_cast<QMouseEvent*>(event));
                // Mouse events are taken here and never reach the paint box itself.
                return true;
            case QEvent::MouseMove:
                CellPainterMouseMove(static_cast<QMouseEvent*>(event));
                return true;
            case QEvent::MouseButtonRelease:
                CellPainterMouseUp(static_cast<QMouseEvent*>(event));
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::ShortcutOverride) {
            // F1 is this window's own key, before any menu shortcut; so is Escape while a wire is
            // being drawn.
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Accepting the ShortcutOverride makes Qt deliver the key as a KeyPress instead of
            // firing a shortcut.
            if (key == Qt::Key_F1 || (key == Qt::Key_Escape && mouseTool_->IsDrawingWire()))
                event->accept();
        } else if (event->type() == QEvent::KeyPress) {
            // A KeyPress from any watched object comes here.
            if (FormKeyDown(static_cast<QKeyEvent*>(event)))
                return true;
        } else if (watched == cellScroller_->viewport() && event->type() == QEvent::Resize) {
            // A resize can give the scroll bars the range that a pending scroll position needs.
            ApplyPendingScroll();
        }
        return TMDIChildForm::eventFilter(watched, event);
    });
}

bool TProgramCellForm::FormKeyDown(QKeyEvent* event) {
    // Escape ends a wire being drawn.
    if (event->key() == Qt::Key_Escape && mouseTool_->IsDrawingWire()) {
        CancelNewWire();
        return true;
    }
    // Any other key is handled only when it is F1, which opens this window's help.
    return HelpKey(event, HelpContext);
}

void TProgramCellForm::SetCapturing(bool on) {
    // Repeated calls with the same state do not grab or release twice.
    if (on == capturing_)
        return;
    capturing_ = on;
    // Only while a button is held: between the clicks of a new wire the menus stay usable.
    if (on)
        cellPainter_->grabMouse();
    else
        cellPainter_->releaseMouse();
}

void TProgramCellForm::CellPainterMouseDown(QMouseEvent* event) {
    TQuendalModel* model = QModel();
    if (!cell_ || !model)
        return;
    // The scroller takes focus so that keys reach the event filter.
    cellScroller_->setFocus();
    const QPoint p = event->position().toPoint();
    // A right click ends a wire being drawn. The click then goes on to open a menu, because no
    // wire is being drawn any more.
    if (event->button() == Qt::RightButton && mouseTool_->IsDrawingWire())
        CancelNewWire();
    // No editing while the model is simulating; right-click menus still open.
    if (event->button() == Qt::LeftButton && !model->IsSimulating()) {
        TRect update;
        bool needUpdate = false;
        // If the tool opens a block menu during MouseDown, ExecuteBlockMenu sets this flag, and
        // then no grab follows.
        menuTookClick_ = false;
        mouseTool_->MouseDown(p.x(), p.y(), update, needUpdate);
        SetCapturing(mouseTool_->InDrag() && !menuTookClick_);
        if (needUpdate)
            InvalidateCellRect(update);
    }
    // A wire under edit keeps its menu: its commands are about that wire.
    if (!capturing_ && !mouseTool_->IsMoving() && !mouseTool_->IsDrawingWire() &&
        event->button() == Qt::RightButton) {
        // The block under the cursor becomes the target of the menu commands; without one,
        // currentBlockId_ is 0 and the block commands are disabled.
        TBlock* block = mouseTool_->BlockAt(p);
        currentBlockId_ = block ? block->ID : 0;
        QMenu* menu = localMenu_;
        if (block) {
            menu = graphBlockPopup_;
        } else if (mouseTool_->HitWireAt(p)) {
            menu = linePopupMenu_;
        }
        // popup returns at once; the chosen item arrives later through OnMenuCommand.
        menu->popup(cellPainter_->mapToGlobal(p));
    }
}

void TProgramCellForm::CancelNewWire() {
    autoScrolling_ = false;
    TRect r;
    // The tool reports the area of the cancelled wire, which is then repainted.
    mouseTool_->CancelWire(r);
    InvalidateCellRect(r);
    SetCapturing(false);
}

void TProgramCellForm::CellPainterMouseMove(QMouseEvent* event) {
    // Between the clicks of a new wire the mouse moves without a button and without the grab.
    if ((!capturing_ && !mouseTool_->IsDrawingWire()) || !cell_ || !QModel())
        return;
    const QPoint p = event->position().toPoint();
    // The cursor in viewport coordinates tells Idle in which direction to scroll.
    cursorInScroller_ = cellPainter_->mapTo(cellScroller_->viewport(), p);
    // Inside the viewport, or without a grab, the tool follows the mouse. Outside while grabbed,
    // autoscrolling starts and the tool is not moved.
    if (cellScroller_->viewport()->rect().contains(cursorInScroller_) || !capturing_) {
        autoScrolling_ = false;
        mouseTool_->MouseMove(p.x(), p.y());
    } else if (!autoScrolling_) {
        autoScrolling_ = true;
        scrollInterval_ = FirstScrollInterval;
        // The next time is now, so the first Idle call after it scrolls.
        nextScrollTime_ = Clock();
    }
}

void TProgramCellForm::CellPainterMouseUp(QMouseEvent* event) {
    // Only the release of the left button ends a grabbed drag.
    if (!capturing_ || event->button() != Qt::LeftButton || !cell_ || !QModel())
        return;
    autoScrolling_ = false;
    const QPoint p = event->position().toPoint();
    mouseTool_->MouseUp(p.x(), p.y());
    SetCapturing(false);
}

bool TProgramCellForm::Idle(QObject*) {
    // Returns false when not autoscrolling and true while it is on, even when no step is due yet.
    if (!autoScrolling_)
        return false;
    const uint64_t now = Clock();
    // Before the due time nothing scrolls.
    if (now <= nextScrollTime_)
        return true;
    // The interval shrinks before each step, to at least 20 ms.
    scrollInterval_ = std::max(ShortestScrollInterval, scrollInterval_ - ScrollIntervalStep);
    nextScrollTime_ = now + uint64_t(scrollInterval_);

    // Scrolls toward the side the cursor left, at most ScrollStep and no further than the bar's
    // end. With x below 0 and the bar at 5, the step is -5 when 5 is less than ScrollStep.
    auto step = [](QScrollBar* bar, int cursor, int extent) {
        if (cursor < 0)
            return -std::min(bar->value() - bar->minimum(), ScrollStep);
        if (cursor >= extent && bar->value() < bar->maximum())
            return std::min(ScrollStep, bar->maximum() - bar->value());
        return 0;
    };
    QScrollBar* h = cellScroller_->horizontalScrollBar();
    QScrollBar* v = cellScroller_->verticalScrollBar();
    const QSize area = cellScroller_->viewport()->size();
    const int dx = step(h, cursorInScroller_.x(), area.width());
    const int dy = step(v, cursorInScroller_.y(), area.height());
    if (dx != 0 || dy != 0) {
        // The feedback is hidden at its old place, the cell is repainted at once at the new scroll
        // position, and the feedback is then shown again.
        mouseTool_->HideFeedback();
        h->setValue(h->value() + dx);
        v->setValue(v->value() + dy);
        cellPainter_->repaint();
        mouseTool_->ShowFeedback();
    }
    return autoScrolling_;
}

QPoint TProgramCellForm::ScrollPosition() const {
    return {cellScroller_->horizontalScrollBar()->value(),
            cellScroller_->verticalScrollBar()->value()};
}

void TProgramCellForm::SetScrollPosition(QPoint p) {
    cellScroller_->horizontalScrollBar()->setValue(p.x());
    cellScroller_->verticalScrollBar()->setValue(p.y());
}

void TProgramCellForm::ApplyPendingScroll() {
    // Only a position set by LoadDesktop is pending.
    if (!scrollPending_)
        return;
    // Setting the position is tried again on each viewport resize until the bars accept it.
    SetScrollPosition(pendingScroll_);
    // Until the scroll bars have their range the position cannot be taken.
    if (ScrollPosition() == pendingScroll_)
        scrollPending_ = false;
}

TRect TProgramCellForm::VisibleArea() const {
    // The visible area in cell coordinates is the scroll offset plus the viewport's size.
    const QPoint s = ScrollPosition();
    const QSize size = cellScroller_->viewport()->size();
    return {s.x(), s.y(), s.x() + size.width(), s.y() + size.height()};
}

void TProgramCellForm::Paste() {
    TQuendalModel* model = QModel();
    // The selection is cleared first, so that afterwards it holds only the pasted blocks.
    mouseTool_->ClearSelection();
    QPoint where;
    model->PasteBlocks(cell_, mouseTool_->Selection(), where);
    // When nothing was pasted, the view is not moved.
    if (mouseTool_->Selection().empty())
        return;
    const TRect visible = VisibleArea();
    QPoint scroll = ScrollPosition();
    // Scrolls when the pasted position lies outside the view or within 50 of its far edge. In a
    // view from 0 to 400, x 380 is past 350, so the scroll becomes 180.
    if (where.x() < visible.Left || where.x() > visible.Right - PasteMargin)
        scroll.setX(where.x() - PasteScrollBack);
    if (where.y() < visible.Top || where.y() > visible.Bottom - PasteMargin)
        scroll.setY(where.y() - PasteScrollBack);
    SetScrollPosition(scroll);
}

void TProgramCellForm::DoCommand(int cmd) {
    TQuendalModel* model = QModel();
    if (!cell_ || !model)
        return;
    // Insertions bring a minimized window back and place the new block in the visible area.
    if (cmd >= cmFirstBlockType && cmd <= cmCommentBlock) {
        if (isMinimized())
            showNormal();
        mouseTool_->EndWireEdit();
        const TRect visible = VisibleArea();
        if (cmd == cmCommentBlock)
            model->InsertTextBlock(cell_, visible);
        else
            model->InsertGraphBlock(cell_, cmd - cmFirstBlockType, visible);
        return;
    }
    // The current block is looked up once for the commands that need it.
    TBlock* current = CurrentBlock();
    switch (cmd) {
    case cmPrint:
        model->PrintProgram(cell_->CellNumber);
        break;
    case cmUndo:
        model->Undo();
        break;
    case cmRedo:
        model->Redo();
        break;
    case cmCut: {
        // The selection is copied before it is cleared, because clearing empties the tool's list.
        const std::vector<TBlock*> selection = mouseTool_->Selection();
        mouseTool_->ClearSelection();
        model->CopyBlocksToClipboard(cell_, selection);
        // Cut is a copy followed by a delete that can be undone.
        model->DeleteBlocksWithUndo(cell_, selection);
        break;
    }
    case cmCopy:
        model->CopyBlocksToClipboard(cell_, mouseTool_->Selection());
        break;
    case cmPaste:
        mouseTool_->EndWireEdit();
        Paste();
        break;
    case cmDelete: {
        const std::vector<TBlock*> selection = mouseTool_->Selection();
        mouseTool_->ClearSelection();
        model->DeleteBlocksWithUndo(cell_, selection);
        break;
    }
    case cmToggleBreakpoint:
        model->ToggleBreakpoint(cell_->CellNumber);
        break;
    case cmRunToCell:
        model->RunTo(cell_->CellNumber);
        break;
    case cmAddWatch:
        if (current)
            model->AddWatch(current->ID);
        break;
    case cmNewCell:
        model->InsertNewCell(-1);
        break;
    case cmProperties:
    case cmSelectGlyph:
        if (current) {
            mouseTool_->EndWireEdit();
            // Edit number 0 is the properties and 1 the bitmap.
            model->EditBlock(cell_, cmd == cmProperties ? 0 : 1, current->ID);
        }
        break;
    case cmBlockHelp:
        if (current)
            current->ShowHelp();
        break;
    case cmSplitConnection:
        mouseTool_->RemoveWire();
        break;
    case cmDeleteBend:
        mouseTool_->LineDeleteBend();
        break;
    default:
        // The four align commands 700 to 703 pass the offsets 0 to 3.
        if (cmd >= cmAlignLeft && cmd <= cmAlignBottom) {
            const std::vector<TBlock*> selection = mouseTool_->Selection();
            mouseTool_->ClearSelection();
            model->AlignBlocks(cmd - cmAlignLeft, cell_, selection);
        } else {
            // Commands not listed here go to the base window.
            TMDIChildForm::DoCommand(cmd);
        }
        break;
    }
}

bool TProgramCellForm::IsCommandEnabled(int cmd) {
    TQuendalModel* model = QModel();
    if (!model)
        return false;
    TBlock* current = CurrentBlock();
    // While simulating, only these four commands can be enabled.
    if (model->IsSimulating()) {
        switch (cmd) {
        case cmToggleBreakpoint:
            return cell_ != nullptr;
        case cmRunToCell:
            return cell_ && model->IsSimCommandEnabled(cmRunToCell);
        case cmAddWatch:
            return current && current->HasMapCode();
        case cmBlockHelp:
            return current != nullptr;
        default:
            return false;
        }
    }
    const int selected = int(mouseTool_->Selection().size());
    const bool moving = mouseTool_->IsMoving();
    if (cmd >= cmFirstBlockType && cmd <= cmCommentBlock)
        return cell_ != nullptr;
    switch (cmd) {
    case cmPrint:
        return cell_ != nullptr;
    case cmUndo:
        // Undo and Redo wait until the tool's current operation is over.
        return model->CanUndo() && !mouseTool_->InOperation();
    case cmRedo:
        return model->CanRedo() && !mouseTool_->InOperation();
    case cmCut:
    case cmCopy:
    case cmDelete:
        // Cut, copy and delete need at least one selected block and no move in progress.
        return cell_ && !moving && selected >= 1;
    case cmPaste:
        // Paste needs blocks on the clipboard in the format of this program.
        return cell_ && ClipboardHasLines(BlocksClipboardFormat);
    case cmToggleBreakpoint:
        return cell_ != nullptr;
    case cmRunToCell:
        return cell_ && model->IsSimCommandEnabled(cmRunToCell);
    case cmAddWatch:
        return current && current->HasMapCode();
    case cmNewCell:
        return true;
    case cmProperties:
        return current && current->CanEditData(0);
    case cmSelectGlyph:
        return current && current->CanEditData(1);
    case cmBlockHelp:
        return current != nullptr;
    case cmSplitConnection:
        return cell_ && mouseTool_->HasHitWire();
    case cmDeleteBend:
        return cell_ && mouseTool_->CanDeleteBend();
    default:
        if (cmd >= cmAlignLeft && cmd <= cmAlignBottom)
            return cell_ && !moving && selected >= 2;
        return TMDIChildForm::IsCommandEnabled(cmd);
    }
}

void TProgramCellForm::OnMenuCommand(QAction* action) {
    const int tag = TagOf(action);
    // Tag 0 is skipped, and the command is checked again because its state may have changed since
    // the menu was shown.
    if (tag != 0 && IsCommandEnabled(tag))
        DoCommand(tag);
}

void TProgramCellForm::OnLocalMenuPopup(QMenu* menu) {
    for (QAction* item : menu->actions()) {
        // Submenus are updated in the same way.
        if (item->menu())
            OnLocalMenuPopup(item->menu());
        else if (TagOf(item) != 0)
            item->setEnabled(IsCommandEnabled(TagOf(item)));
    }
}

void TProgramCellForm::OnBlockMenuItemClick(int index) {
    chosenInput_ = index;
}

// Shows the block's own menu and returns the chosen index, or DismissedInput. Names are separated
// by "\r\n", and a '*' at an index of flags disables that entry. For "A\r\nB" with flags "*", A is
// disabled and B is enabled. A trailing "\r\n" adds no empty entry.
int TProgramCellForm::ExecuteBlockMenu(const std::string& menu, const std::string& flags) {
    std::vector<std::string> names;
    size_t from = 0;
    while (from < menu.size()) {
        size_t end = menu.find("\r\n", from);
        if (end == std::string::npos)
            end = menu.size();
        names.push_back(menu.substr(from, end - from));
        from = end + 2;
    }
    // Names beyond the number of slots are dropped, and unused slots are hidden.
    const int shown = std::min<int>(int(names.size()), int(blockMenuItems_.size()));
    for (int i = 0; i < int(blockMenuItems_.size()); ++i) {
        QAction* item = blockMenuItems_[i];
        item->setVisible(i < shown);
        if (i < shown) {
            item->setText(platform::AnsiToQString(names[i]));
            item->setEnabled(i >= int(flags.size()) || flags[i] != '*');
        }
    }
    // A menu closed without a choice leaves this value.
    chosenInput_ = DismissedInput;
    // The menu takes the mouse, and the click that opened it ends in the menu.
    SetCapturing(false);
    menuTookClick_ = true;
    // exec blocks until the menu closes; a chosen item sets chosenInput_ through
    // OnBlockMenuItemClick.
    dllBlockPopupMenu_->exec(QCursor::pos());
    QCoreApplication::processEvents();
    return chosenInput_;
}

void TProgramCellForm::UpdateAspekt(int code, NotifyData data) {
    TQuendalModel* model = QModel();
    switch (code) {
    case nmCellInserted:
    case nmCellMoved:
        // Inserted or moved cells shift positions, so this cell's index is looked up again.
        cellIndex_ = cell_ && model ? model->IndexOfCell(cell_->CellNumber) : -1;
        break;
    case nmCellDeleted: {
        // The deletion of another cell changes only this cell's index.
        if (!cell_ || int(data) != cell_->CellNumber) {
            cellIndex_ = cell_ && model ? model->IndexOfCell(cell_->CellNumber) : -1;
            break;
        }
        // The cell has left the list already; nothing may keep pointing into it.
        TBlockList* next = nullptr;
        if (model)
            next = model->GetCell(cellIndex_ > 0 ? cellIndex_ - 1 : 0);
        cell_ = nullptr;
        autoScrolling_ = false;
        SetCapturing(false);
        mouseTool_->Detach();
        if (next) {
            ShowCell(next->CellNumber);
        } else {
            UpdateCaption();
            // No cell is left to show, so the window closes.
            close();
        }
        break;
    }
    case nmCellRenamed:
        if (cell_ && int(data) == cell_->CellNumber)
            UpdateCaption();
        break;
    case nmBlocksInserted:
    case nmBlocksMoved:
    case nmBlocksRemoved:
    case nmBlockEdited:
    case 2030:
    case nmInputChanged:
    case 2032: {
        // For these codes, data carries a pointer to the change; it may be null.
        const auto* change = reinterpret_cast<const TModelChange*>(data);
        if (code == nmBlocksRemoved || code == nmBlockEdited) {
            // Removed or edited blocks may still be in the selection, so it is pruned.
            mouseTool_->PruneSelection();
        }
        mouseTool_->ForgetLostWire();
        // Repaints the old and new areas together, only when the change has its Flag set and lies
        // in this cell.
        if (change && cell_ && change->Flag && change->CellNumber == cell_->CellNumber)
            InvalidateCellRect(UnionRects(change->OldRect, change->NewRect));
        break;
    }
    case nmCurrentItem:
        if (cell_ && model && model->CurrentItem > 0 &&
            (uint32_t(model->CurrentItem) >> 16) == cell_->CellNumber) {
            if (TBlock* block = cell_->FindBlock(model->CurrentItem))
                InvalidateCellRect(Inflated(block->Rect, 10));
        }
        break;
    case nmGridOptions:
    case nmBlockIndices:
        cellPainter_->update();
        break;
    case nmBreakpointSet:
    case nmBreakpointRemoved:
    case nmBreakpointsCleared:
        UpdateCaption();
        break;
    default:
        break;
    }
}

void TProgramCellForm::ColorsChanged() {
    // The cells draw with the colour options' live table and its comment font.
    TCellDisplay& display = CellDisplay();
    display.CellComment = ViewColor(cnCellComment);
    display.CellBackgnd = ViewColor(cnCellBackgnd);
    display.CellGridColor = ViewColor(cnCellGridColor);
    display.LineColorInt = ViewColor(cnLineColorInt);
    display.LineColorText = ViewColor(cnLineColorText);
    display.LineColorTime = ViewColor(cnLineColorTime);
    display.LineColorDate = ViewColor(cnLineColorDate);
    display.IndexColor = ViewColor(cnIndexColor);
    display.IndexBackgnd = ViewColor(cnIndexBackgnd);
    const TFontEntry& font = ColorOptions.Fonts[fvCellComment];
    display.CommentFontName = platform::QStringToAnsi(font.Name);
    display.CommentFontSize = font.Size;
    // Bit 2 of the font style maps to bold and bit 1 to italic.
    display.CommentFontStyle =
        ((font.Style & 2) ? TTextBlock::Bold : 0) | ((font.Style & 1) ? TTextBlock::Italic : 0);
    QPalette palette = cellPainter_->palette();
    // The painter, the scroller and its viewport all take the background colour, so no other
    // colour shows around the cell.
    palette.setColor(QPalette::Window, CellDisplay().CellBackgnd);
    cellPainter_->setPalette(palette);
    cellScroller_->setPalette(palette);
    cellScroller_->viewport()->setPalette(palette);
    cellPainter_->update();
}

void TProgramCellForm::ModelDestroyed() {
    // The cells go with the model; the tool must not reach into them any more.
    cell_ = nullptr;
    autoScrolling_ = false;
    SetCapturing(false);
    mouseTool_->Detach();
    TMDIChildForm::ModelDestroyed();
}

void TProgramCellForm::closeEvent(QCloseEvent* event) {
    // Closing ends a wire edit and releases the grab before the base window closes.
    mouseTool_->EndWireEdit();
    SetCapturing(false);
    TMDIChildForm::closeEvent(event);
}

void TProgramCellForm::SaveDesktop(TDesktopWriter& writer) {
    TMDIChildForm::SaveDesktop(writer);
    // Written after the base window's data, the same order LoadDesktop reads.
    writer.WriteInteger(GetCellNumber());
    const QPoint s = ScrollPosition();
    // Packs y into the upper and x into the lower 16 bits: x 40 and y 300 give 19660840. Only the
    // low 16 bits of each are kept.
    writer.WriteInteger(int32_t((uint32_t(s.y()) << 16) | (uint32_t(s.x()) & 0xFFFF)));
}

void TProgramCellForm::LoadDesktop(TDesktopReader& reader) {
    TMDIChildForm::LoadDesktop(reader);
    const int32_t number = reader.ReadInteger();
    const uint32_t scroll = uint32_t(reader.ReadInteger());
    // The cell is shown before the check below, which throws when the number is not found.
    ShowCell(number);
    // A cell the project lacks (a new one never saved) leaves no window behind.
    if (!cell_)
        throw EDesktopError(QStringLiteral("Programmzelle %1 nicht gefunden").arg(number));
    // Unpacks as SaveDesktop packed: x from the low 16 bits and y from the high.
    pendingScroll_ = QPoint(int(scroll & 0xFFFF), int(scroll >> 16));
    scrollPending_ = true;
    // Tried at once; if the bars have no range yet, viewport resizes try again.
    ApplyPendingScroll();
}

void RegisterProgramCellForm() {
    // Registers the class by name, so that a saved desktop can create it again.
    RegisterMDIChildClass<TProgramCellForm>("TProgramCellForm");
    CellEditors.Create = [](TQuendalModel* model) -> TMDIChildForm* {
        return TMDIChildForm::Create<TProgramCellForm>(model);
    };
    // Forms of any other class give -1.
    CellEditors.CellOf = [](TMDIChildForm* form) {
        auto* cellForm = qobject_cast<TProgramCellForm*>(form);
        return cellForm ? cellForm->GetCellNumber() : -1;
    };
    CellEditors.ShowCell = [](TMDIChildForm* form, int cellNumber) {
        if (auto* cellForm = qobject_cast<TProgramCellForm*>(form))
            cellForm->ShowCell(cellNumber);
    };
}
