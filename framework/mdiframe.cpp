/*
 * Shared helpers for the program's MDI main windows. Menu items and tool buttons carry an integer
 * command tag, so they can be found, enabled and run by number. Window placement is kept in
 * settings. Open child windows are written to a desktop file and created again from it; the file
 * is read or built whole in memory, and any failure ends in one error box. Status tips and window
 * closing are handled through callbacks the window supplies. TWindowMenu builds the Window menu
 * and rebuilds its list of child windows each time the menu opens. The rest sets up the
 * recent-files list and the splash timer and handles dropped files.
 */
#include "framework/mdiframe.h"

#include "framework/application.h"
#include "framework/desktop.h"
#include "framework/mainframe.h"
#include "framework/mdichild.h"
#include "framework/mrufilelist.h"
#include "framework/toolbars.h"
#include "framework/utils.h"
#include "framework/winregistry.h"
#include "platform/savefile.h"
#include "platform/system.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cerrno>

// An object without the property gives an invalid QVariant, and toInt() turns that into 0, so
// untagged objects read as command 0, which the enabling helpers skip.
int CommandTag(const QObject* object) {
    return object->property(kTagProperty).toInt();
}

void SetCommandTag(QObject* object, int cmd) {
    object->setProperty(kTagProperty, cmd);
}

// Searches the actions of every QMenu below root, at any depth, and returns the first one tagged
// cmd, or nullptr. Tool buttons are not searched.
QAction* FindCommandItem(const QWidget* root, int cmd) {
    for (QMenu* menu : root->findChildren<QMenu*>())
        for (QAction* item : menu->actions())
            if (CommandTag(item) == cmd)
                return item;
    return nullptr;
}

QToolButton* AddCommandButton(TMHToolbar* bar, const QString& hint, const QIcon& icon, int cmd,
                              QObject* receiver, const std::function<void(int cmd)>& run) {
    // The tag is set even for 0, so EnableCommandActions leaves such a button alone; only a
    // nonzero command gets a click handler, and that handler passes the command on to run.
    QToolButton* button = bar->AddButton(hint, icon);
    SetCommandTag(button, cmd);
    if (cmd != 0)
        ConnectCommand(button, receiver, [run, cmd] { run(cmd); });
    return button;
}

// An item tagged containerTag that opens a submenu is not judged itself: the recursion judges the
// submenu's own items. Unlike EnableCommandActions, this calls enabled again for every item that
// repeats a command.
void EnableCommandItems(QMenu* menu, int containerTag,
                        const std::function<bool(int cmd)>& enabled) {
    for (QAction* item : menu->actions()) {
        const int cmd = CommandTag(item);
        if (cmd == containerTag && item->menu())
            EnableCommandItems(item->menu(), containerTag, enabled);
        else if (cmd != 0)
            item->setEnabled(enabled(cmd));
    }
}

void EnableCommandActions(QWidget* root, int containerTag,
                          const std::function<bool(int cmd)>& enabled) {
    // Each command is asked once per call, however many items and buttons carry it.
    std::vector<std::pair<int, bool>> known;
    // Answers are kept in a small list searched in order. For example, a command on both a menu
    // item and a tool button costs one call to enabled.
    auto ask = [&](int cmd) {
        for (const auto& [c, on] : known)
            if (c == cmd)
                return on;
        const bool on = enabled(cmd);
        known.emplace_back(cmd, on);
        return on;
    };
    for (QAction* item : root->findChildren<QAction*>()) {
        const int cmd = CommandTag(item);
        // Submenu holders tagged containerTag keep their state, so a submenu stays reachable while
        // its own items are judged.
        if (cmd != 0 && !(cmd == containerTag && item->menu()))
            item->setEnabled(ask(cmd));
    }
    for (QToolButton* button : root->findChildren<QToolButton*>()) {
        const int cmd = CommandTag(button);
        if (cmd != 0)
            button->setEnabled(ask(cmd));
    }
}

// Returns false only when all four edges are missing, so the caller can fall back to its own
// placement. A rectangle that is present but empty is skipped, yet the saved state is still
// applied and true is returned.
bool ReadMainWindowPlace(TWinRegistry& reg, const QString& section, QMainWindow* window) {
    const int left = reg.ReadInteger(section, QStringLiteral("Left"), -1);
    const int top = reg.ReadInteger(section, QStringLiteral("Top"), -1);
    const int right = reg.ReadInteger(section, QStringLiteral("Right"), -1);
    const int bottom = reg.ReadInteger(section, QStringLiteral("Bottom"), -1);
    const int state = reg.ReadInteger(section, QStringLiteral("WindowState"), wsNormal);
    if (left == -1 && top == -1 && right == -1 && bottom == -1)
        return false;
    // Right and Bottom are stored one past the last pixel, while QRect's corner is inclusive. Left
    // 100 and Right 900 give columns 100 to 899, a width of 800.
    const QRect bounds(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (bounds.isValid())
        window->setGeometry(bounds);
    if (state == wsMaximized)
        window->setWindowState(Qt::WindowMaximized);
    else if (state == wsMinimized)
        window->setWindowState(Qt::WindowMinimized);
    return true;
}

void WriteMainWindowPlace(TWinRegistry& reg, const QString& section, const QMainWindow* window) {
    const int state =
        window->isMaximized() ? wsMaximized : (window->isMinimized() ? wsMinimized : wsNormal);
    // A maximised or minimised window saves its normal geometry, so restoring brings back the size
    // it had before.
    const QRect bounds = (state == wsNormal) ? window->geometry() : window->normalGeometry();
    reg.WriteInteger(section, QStringLiteral("WindowState"), state);
    reg.WriteInteger(section, QStringLiteral("Left"), bounds.left());
    reg.WriteInteger(section, QStringLiteral("Top"), bounds.top());
    // Stored one past the edge: left 100 and width 800 give 900, which ReadMainWindowPlace turns
    // back into width 800.
    reg.WriteInteger(section, QStringLiteral("Right"), bounds.left() + bounds.width());
    reg.WriteInteger(section, QStringLiteral("Bottom"), bounds.top() + bounds.height());
}

// A missing file is silent, since no desktop has been saved yet. Other read errors name the file.
// Exceptions from the reader or from the callback show only the general message.
void ReadDesktopFile(const QString& fileName, const std::function<void(TDesktopReader&)>& read) {
    const QString message = QStringLiteral("Konnte die Desktopdatei nicht lesen!");
    // Only a file is read, and never waited for: a named pipe in its place would hold up
    // every start.
    std::string data;
    if (const int error =
            platform::ReadWholeFile(QFile::encodeName(fileName).toStdString(), data)) {
        if (error != ENOENT)
            ShowError(message + QStringLiteral("\r") +
                      FileErrorText(QDir::toNativeSeparators(fileName), error));
        return;
    }
    try {
        TDesktopReader reader(QByteArray::fromStdString(data));
        read(reader);
    } catch (const std::exception&) {
        ShowError(message);
    }
}

void WriteDesktopFile(const QString& fileName, const std::function<void(TDesktopWriter&)>& write) {
    const QString message = QStringLiteral("Konnte die Desktopdatei nicht erstellen!");
    // The save result is checked after the try block. A failed save shows its own reason after the
    // message, while an exception shows the message alone and never reaches the save, so the file
    // is not touched.
    platform::SaveFailure failure;
    try {
        TDesktopWriter writer;
        write(writer);
        const QByteArray& data = writer.Data();
        failure = platform::SaveWholeFile(
            QFile::encodeName(fileName).toStdString(),
            std::string_view(data.constData(), static_cast<size_t>(data.size())));
    } catch (const std::exception&) {
        ShowError(message);
        return;
    }
    if (failure)
        ShowError(message + QStringLiteral("\r") + SaveFailureText(failure));
}

void SaveDesktopChildren(TDesktopWriter& writer, QMdiArea* area) {
    std::vector<TMDIChildForm*> children;
    // In stacking order the list runs from bottom to top. Subwindows that are not TMDIChildForm
    // are neither counted nor written.
    for (QMdiSubWindow* window : area->subWindowList(QMdiArea::StackingOrder))
        if (auto* child = qobject_cast<TMDIChildForm*>(window))
            children.push_back(child);
    // The active window comes back active: it goes last even when a window that came up on its
    // own lies above it.
    auto active = std::find(children.begin(), children.end(), area->activeSubWindow());
    // With A, B and C from bottom to top and B active, the rotation gives A, C, B.
    if (active != children.end())
        std::rotate(active, active + 1, children.end());
    // The count comes first and must equal the number of records that follow, because
    // LoadDesktopChildren reads exactly that many.
    writer.WriteInteger(static_cast<int32_t>(children.size()));
    for (TMDIChildForm* child : children)
        child->SaveDesktopRecord(writer);
}

// Forms are created in the saved order, so the one saved last, the active one, is created last. A
// null form from LoadDesktopRecord is skipped, and a count of zero or less creates nothing.
void LoadDesktopChildren(TDesktopReader& reader, QMdiArea* area, TModel* model,
                         const std::function<void(QWidget*)>& onCreated) {
    const int count = reader.ReadInteger();
    for (int i = 0; i < count; ++i) {
        TMDIChildForm* form = TMDIChildForm::LoadDesktopRecord(reader, area, model);
        if (form && onCreated)
            onCreated(form);
    }
}

bool MainWindowEvent(QEvent* event, QString& hint, const std::function<void()>& showHint,
                     const std::function<bool()>& base) {
    return platform::GuardEvent(event, [&] {
        // Status tips go to hint and showHint instead of the base handler; every other event goes
        // to base.
        if (event->type() == QEvent::StatusTip) {
            hint = static_cast<QStatusTipEvent*>(event)->tip();
            showHint();
            return true;
        }
        return base();
    });
}

// closing is set before close() runs, so a close event that arrives again while closing is
// accepted at once, without asking again.
void CloseMainWindow(QCloseEvent* event, bool& closing, const std::function<bool()>& query,
                     const std::function<bool()>& close, const std::function<void()>& refused) {
    if (closing) {
        event->accept();
        return;
    }
    bool closed = false;
    try {
        if (query()) {
            closing = true;
            closed = close();
        }
    } catch (...) {
        closing = false;
        refused();
        throw;
    }
    if (!closed) {
        closing = false;
        refused();
    }
    // The event is accepted only when close reported success. A refusal from query or close leaves
    // the window open.
    event->setAccepted(closed);
}

// ---------------------------------------------------------------------------------------------

TWindowMenu::TWindowMenu(QMenu* menu, QMdiArea* area) : QObject(menu), menu_(menu), area_(area) {
    // The menu is the QObject parent, so this object is deleted with the menu. "Untereinander"
    // passes Qt::Vertical, which stacks the windows from top to bottom.
    QAction* cascade = menu->addAction(QStringLiteral("Ü&berlappend"));
    ConnectCommand(cascade, area, &QMdiArea::cascadeSubWindows);
    QAction* tileHorz = menu->addAction(QStringLiteral("&Untereinander"));
    ConnectCommand(tileHorz, this, [this] { TileChildren(area_, Qt::Vertical); });
    QAction* tileVert = menu->addAction(QStringLiteral("&Nebeneinander"));
    ConnectCommand(tileVert, this, [this] { TileChildren(area_, Qt::Horizontal); });
    QAction* closeAll = menu->addAction(QStringLiteral("&Alle schließen"));
    ConnectCommand(closeAll, this, [this] { CloseAll(area_); });
    // Only these fixed commands are enabled or disabled together in Update; the window list is
    // rebuilt separately.
    items_ = {cascade, tileHorz, tileVert, closeAll};
    connect(menu, &QMenu::aboutToShow, this, &TWindowMenu::Update);
}

// Runs on aboutToShow. The separator and titles added last time are deleted first, so entries do
// not pile up, and new ones go at the end of the menu, after the fixed commands.
void TWindowMenu::Update() {
    const QList<QMdiSubWindow*> children = area_->subWindowList();
    for (QAction* item : items_)
        item->setEnabled(!children.isEmpty());
    for (QAction* item : listItems_)
        delete item;
    listItems_.clear();
    if (children.isEmpty())
        return;
    listItems_.push_back(menu_->addSeparator());
    for (QMdiSubWindow* child : children) {
        QAction* item = menu_->addAction(child->windowTitle());
        item->setCheckable(true);
        item->setChecked(child == area_->activeSubWindow());
        // A window may close while its entry still exists; the QPointer then reads null, and a
        // click on the entry does nothing.
        QPointer<QMdiSubWindow> target = child;
        ConnectCommand(item, this, [this, target] {
            if (target)
                area_->setActiveSubWindow(target);
        });
        listItems_.push_back(item);
    }
}

// Only visible windows that are not minimised share the viewport. Each edge is size*i/n, so
// rounding is spread over the windows: a height of 100 and n=3 gives tops 0, 33 and 66 with
// heights 33, 33 and 34, and the last window ends exactly at the bottom.
void TWindowMenu::TileChildren(QMdiArea* area, Qt::Orientation stacking) {
    std::vector<QMdiSubWindow*> children;
    for (QMdiSubWindow* child : area->subWindowList())
        if (!child->isMinimized() && child->isVisible())
            children.push_back(child);
    if (children.empty())
        return;
    const QRect bounds = area->viewport()->rect();
    const int n = static_cast<int>(children.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* child = children[size_t(i)];
        // A maximised window would ignore the new geometry, so it is returned to normal first.
        child->showNormal();
        if (stacking == Qt::Vertical) {
            const int top = bounds.height() * i / n;
            child->setGeometry(0, top, bounds.width(), bounds.height() * (i + 1) / n - top);
        } else {
            const int left = bounds.width() * i / n;
            child->setGeometry(left, 0, bounds.width() * (i + 1) / n - left, bounds.height());
        }
    }
}

void TWindowMenu::CloseAll(QMdiArea* area) {
    const QList<QMdiSubWindow*> children = area->subWindowList();
    // Works backwards over a copy taken before any close, so windows closing during the loop
    // cannot shift it. A window may still refuse to close.
    for (qsizetype i = children.size() - 1; i >= 0; --i)
        children[i]->close();
}

// ---------------------------------------------------------------------------------------------

TMRUFileList* CreateRecentFilesList(QWidget* owner, const QString& name, QMenu* fileMenu,
                                    QAction* after,
                                    const std::function<void(const QString&)>& open) {
    auto* list = new TMRUFileList(owner);
    list->setObjectName(name);
    // Five slots show in the menu, while the list itself can hold up to MaxEntries names.
    list->SetMRUItemCount(5);
    list->SetParentMenu(fileMenu);
    // The insertion point must belong to the parent menu, so the parent menu is set first.
    list->SetInsertAfter(after);
    list->SetSeparatorBefore(true);
    list->SetHint(QStringLiteral("Diese Datei erneut öffnen"));
    list->OnOpenFile = open;
    // Loaded comes last, after the menu and insertion point are set; the tests show it throws
    // without a parent menu.
    list->Loaded();
    return list;
}

QTimer* CreateSplashTimer(QObject* owner) {
    auto* timer = new QTimer(owner);
    timer->setObjectName(QStringLiteral("SplashTimer"));
    // 420 ms, single shot. It is not started here; the caller connects and starts it.
    timer->setInterval(420);
    timer->setSingleShot(true);
    return timer;
}

void ForEachChild(QMdiArea* area, const std::function<void(TMDIChildForm&)>& act) {
    // Subwindows that are not TMDIChildForm are passed over.
    for (QMdiSubWindow* window : area->subWindowList())
        if (auto* child = qobject_cast<TMDIChildForm*>(window))
            act(*child);
}

QStringList DroppedFileNames(const QMimeData* data) {
    QStringList names;
    // URLs that are not local files are dropped, so a drop without local files gives an empty
    // list.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            names.push_back(url.toLocalFile());
    return names;
}

void BringUpAfterDrop(QWidget* window) {
    // A minimised window is only restored; any other window is raised and activated.
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->raise();
        window->activateWindow();
    }
}

QString CanonicalFileName(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so such a name is made absolute
    // and cleaned instead, for example "/a/b/../c.mtp" becomes "/a/c.mtp". Symbolic links are
    // resolved only for files that exist.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
