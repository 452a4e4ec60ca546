/*
 * Base of the MDI child windows: ties each one to a model, and saves it to and restores it from
 * the desktop file. A file-wide placement written by SetNextPlacement is read by every
 * constructor, so LoadDesktopRecord sets it from a record before it calls the factory registered
 * for the saved class name. The constructor keeps those bounds and that state, and the first
 * showEvent applies them, since the MDI area places each window it receives. Geometry seen while
 * the window is visible and neither minimized nor maximized is kept as the normal bounds that
 * SaveDesktop writes.
 */
#include "framework/mdichild.h"

#include "editor/vedexcept.h"
#include "framework/utils.h"
#include "platform/qt/failure.h"

#include <QHash>
#include <QMdiArea>
#include <QMouseEvent>
#include <QShowEvent>
#include <algorithm>

namespace {

struct Placement {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    TWindowState state = wsNormal;
};

// One placement shared by all windows; it stays as set until the next SetNextPlacement call.
Placement& NextPlacement() {
    static Placement placement;
    return placement;
}

// The editor component's own messages are English: a window's text that does not fit is told
// in German.
QString DesktopErrorText(const std::exception& error) {
    // Editor limit and memory codes get their own texts. Any other editor exception gets a general
    // one, and everything else goes to ErrorText.
    const auto* edit = dynamic_cast<const ved::EEditorError*>(&error);
    if (edit && edit->ErrorCode() == ved::VedErrParaLimit)
        return QStringLiteral("Der Text hat mehr Zeilen, als der Editor aufnehmen kann.");
    if (edit && edit->ErrorCode() == ved::VedErrByteLimit)
        return QStringLiteral("Der Text ist größer, als der Editor aufnehmen kann.");
    if ((edit && edit->ErrorCode() == ved::VedErrMemory) ||
        dynamic_cast<const ved::EOutOfMemory*>(&error))
        return QStringLiteral("Nicht genügend Speicher für den Text.");
    if (dynamic_cast<const ved::EVedException*>(&error))
        return QStringLiteral("Der Text kann im Editor nicht angezeigt werden.");
    return ErrorText(error);
}

QHash<QString, TMDIChildFactory>& WindowClasses() {
    static QHash<QString, TMDIChildFactory> classes;
    return classes;
}

} // namespace

TMDIChildForm::TMDIChildForm(TModel* model, QWidget* parent)
    : QMdiSubWindow(parent), model_(model) {
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(MinimumWidth, MinimumHeight);

    int32_t left, top, width, height;
    // Only a pending placement with positive width and height sets the geometry; otherwise the
    // window keeps the area's own placing.
    GetNextPlacement(left, top, width, height, initialState_);
    if (width > 0 && height > 0) {
        initialBounds_ = QRect(left, top, width, height);
        setGeometry(initialBounds_);
    }
    if (model_)
        model_->AddView(this);
}

TMDIChildForm::~TMDIChildForm() {
    if (model_)
        model_->RemoveView(this);
}

void TMDIChildForm::FinishCreate() {
    // Guards ModelAttached so it runs at most once, and never without a model.
    if (attached_)
        return;
    attached_ = true;
    if (model_)
        ModelAttached();
}

bool TMDIChildForm::Idle(QObject*) {
    return false;
}

void TMDIChildForm::DoCommand(int) {}

bool TMDIChildForm::IsCommandEnabled(int) {
    return false;
}

void TMDIChildForm::ModelDestroyed() {
    // Cleared before close, so the destructor that WA_DeleteOnClose brings skips RemoveView.
    model_ = nullptr;
    close();
}

void TMDIChildForm::ModelAttached() {}

void TMDIChildForm::UpdateModel() {}

bool TMDIChildForm::HasPendingEdits() const {
    return false;
}

void TMDIChildForm::UpdateAspekt(int, NotifyData) {}

void TMDIChildForm::ColorsChanged() {}

void TMDIChildForm::OptionsChanged() {}

void TMDIChildForm::LoadDesktop(TDesktopReader&) {
    // Subclasses that read their own fields after the base ones still reach RegisterInstance
    // through this call.
    RegisterInstance();
}

void TMDIChildForm::RegisterInstance() {}

void TMDIChildForm::SaveDesktop(TDesktopWriter& writer) {
    // The order here (class name, left, top, width, height, state) must match what
    // LoadDesktopRecord reads.
    writer.WriteString(QString::fromLatin1(metaObject()->className()));
    // The normal rectangle brings a minimized or maximized window back at its restored place.
    const QRect r = normalBounds_.isValid() ? normalBounds_ : geometry();
    writer.WriteInteger(r.left());
    writer.WriteInteger(r.top());
    writer.WriteInteger(r.width());
    writer.WriteInteger(r.height());
    writer.WriteInteger(FormWindowState());
}

void TMDIChildForm::SaveDesktopRecord(TDesktopWriter& writer) {
    writer.BeginRecord();
    SaveDesktop(writer);
    writer.EndRecord();
}

TMDIChildForm* TMDIChildForm::LoadDesktopRecord(TDesktopReader& reader, QMdiArea* area,
                                                TModel* model) {
    // The depth before entering the record is where the reader returns to after a failure. A
    // failing BeginRecord is outside the try and reaches the caller.
    const int depth = reader.RecordDepth();
    // A damaged frame leaves no way to find the next record; the caller stops there.
    reader.BeginRecord();
    TMDIChildForm* form = nullptr;
    try {
        const QString className = reader.ReadString();
        const TMDIChildFactory* factory = FindMDIChildClass(className);
        if (!factory)
            throw EDesktopError(QStringLiteral("Unbekannte Fensterklasse %1").arg(className));
        const int32_t left = reader.ReadInteger();
        const int32_t top = reader.ReadInteger();
        const int32_t width = reader.ReadInteger();
        const int32_t height = reader.ReadInteger();
        const int32_t state = reader.ReadInteger();
        if (state < wsNormal || state > wsMaximized)
            throw EDesktopError(QStringLiteral("Ungültiger Fensterzustand %1").arg(state));
        // Set before the factory runs, because the constructor reads the placement.
        SetNextPlacement(left, top, width, height, static_cast<TWindowState>(state));
        form = (*factory)(model);
        if (area)
            area->addSubWindow(form);
        form->LoadDesktop(reader);
        // Skips any fields of the record that LoadDesktop left unread.
        reader.EndRecord();
    } catch (const std::exception& error) {
        delete form;
        // Puts the reader just past the failed record, so the caller can go on with the next one.
        reader.LeaveRecordsTo(depth);
        ShowError(QStringLiteral("Ein Fenster der Desktop-Datei wird übersprungen:\r\n%1")
                      .arg(DesktopErrorText(error)));
        return nullptr;
    }
    form->show();
    return form;
}

void TMDIChildForm::SetNextPlacement(int32_t left, int32_t top, int32_t width, int32_t height,
                                     TWindowState state) {
    NextPlacement() = Placement{left, top, width, height, state};
}

void TMDIChildForm::GetNextPlacement(int32_t& left, int32_t& top, int32_t& width, int32_t& height,
                                     TWindowState& state) {
    const Placement& placement = NextPlacement();
    left = placement.left;
    top = placement.top;
    width = placement.width;
    height = placement.height;
    state = placement.state;
}

void TMDIChildForm::ResizeUnlessPlaced(int width, int height) {
    int32_t left, top, w, h;
    TWindowState state;
    GetNextPlacement(left, top, w, h, state);
    // Uses the same test as the constructor, so a size is imposed only when no placed size is
    // pending.
    if (w < 1 || h < 1)
        resize(width, height);
}

QRect TMDIChildForm::GetNormalBounds() const {
    if (!normalBounds_.isValid())
        return QRect(QPoint(-1, -1), QPoint(-1, -1));
    return normalBounds_;
}

TWindowState TMDIChildForm::FormWindowState() const {
    const Qt::WindowStates state = windowState();
    // Minimized is tested first, so a window with both flags counts as minimized.
    if (state & Qt::WindowMinimized)
        return wsMinimized;
    if (state & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

void TMDIChildForm::PlaceAt(const QRect& bounds) {
    ownPlace_ = true;
    setGeometry(bounds);
}

void TMDIChildForm::KeepInsideArea() {
    QMdiArea* area = mdiArea();
    // A hidden area places its windows only as it shows.
    if (!area || !area->isVisible() ||
        (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    const QSize room = area->viewport()->size();
    QRect bounds = geometry();
    // The size is cut to the viewport but never below the minimum size.
    bounds.setSize(bounds.size().boundedTo(room).expandedTo(minimumSize()));
    // The clamp keeps the window inside the viewport; when it is still wider, max puts it at 0.
    // Example: viewport 800 wide, left 700, width 300: the window moves to 500.
    bounds.moveLeft(std::max(0, std::min(bounds.left(), room.width() - bounds.width())));
    bounds.moveTop(std::max(0, std::min(bounds.top(), room.height() - bounds.height())));
    if (bounds != geometry())
        setGeometry(bounds);
}

void TMDIChildForm::TrackNormalBounds() {
    // Skipped while minimized or maximized, so the restored rectangle survives those states.
    if (isVisible() && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        normalBounds_ = geometry();
}

bool TMDIChildForm::event(QEvent* event) {
    return platform::GuardEvent(event, [&] { return QMdiSubWindow::event(event); });
}

void TMDIChildForm::moveEvent(QMoveEvent* event) {
    QMdiSubWindow::moveEvent(event);
    TrackNormalBounds();
}

void TMDIChildForm::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    TrackNormalBounds();
}

void TMDIChildForm::changeEvent(QEvent* event) {
    QMdiSubWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        TrackNormalBounds();
}

void TMDIChildForm::mousePressEvent(QMouseEvent* event) {
    // A title button acts on the control last hovered. A box shown while the pointer rested on
    // one leaves none hovered until the pointer moves, and the next click would be lost.
    QMouseEvent hover(QEvent::MouseMove, event->position(), event->globalPosition(), Qt::NoButton,
                      Qt::NoButton, event->modifiers());
    QMdiSubWindow::mouseMoveEvent(&hover);
    QMdiSubWindow::mousePressEvent(event);
}

void TMDIChildForm::showEvent(QShowEvent* event) {
    // Runs before the base handler, so ModelAttached comes before the window first appears.
    FinishCreate();
    QMdiSubWindow::showEvent(event);
    if (!stateApplied_) {
        // Placed only now: the MDI area places every window it receives unless it was moved.
        stateApplied_ = true;
        if (initialBounds_.isValid()) {
            setGeometry(initialBounds_);
            // Set directly, because a following showMaximized or showMinimized would keep
            // TrackNormalBounds from recording it.
            normalBounds_ = initialBounds_;
        } else if (!ownPlace_) {
            // The area's own placing puts a window wider than it partly left of it.
            KeepInsideArea();
        }
        // Applied after the geometry, so restoring the window brings back the loaded rectangle.
        if (initialState_ == wsMaximized)
            showMaximized();
        else if (initialState_ == wsMinimized)
            showMinimized();
        else
            TrackNormalBounds();
    }
}

void RegisterMDIChildClass(const QString& className, TMDIChildFactory factory) {
    // QHash::insert replaces an earlier factory of the same name. The names must equal the
    // className that SaveDesktop writes.
    WindowClasses().insert(className, std::move(factory));
}

const TMDIChildFactory* FindMDIChildClass(const QString& className) {
    const auto it = WindowClasses().constFind(className);
    return it == WindowClasses().constEnd() ? nullptr : &it.value();
}
