/*
 * Builds the main window of the BASIC development environment: a dock toolbar above an MDI area,
 * the menu bar, three tool bars, the find and replace dialogs and a four-panel status bar. Every
 * menu item and button that carries a command number goes through DoChildCommand and
 * IsChildCommandEnabled, which answer the error-navigation commands here and pass all others to
 * the active MDI child. A TIdleHandler calls AppIdle after events are handled; AppIdle refreshes
 * the hint, lets the active child do idle work, re-enables commands and redraws the status panels.
 * The first show connects the Linotrex wrapper's view hooks, then reads the registry settings, the
 * keyword file and the desktop file. Closing asks each source window, snapshots the desktop,
 * closes the children, then writes the settings and the desktop file.
 */
#include "basic/mainwindow/mainform.h"

#include "basic/dialogs/coloroptionsdlg.h"
#include "basic/dialogs/colorsettings.h"
#include "basic/dialogs/envoptiondlg.h"
#include "basic/dialogs/linotrexinputdlg.h"
#include "basic/editors/editorchild.h"
#include "basic/editors/keywords.h"
#include "basic/library/linotrex.h"
#include "basic/simwindows/analogportform.h"
#include "basic/simwindows/digitalportform.h"
#include "basic/simwindows/fileform.h"
#include "basic/simwindows/messageform.h"
#include "basic/simwindows/terminalform.h"
#include "basic/simwindows/watchform.h"
#include "editor/widgets/vededit.h"
#include "editor/widgets/vedfinddialog.h"
#include "framework/application.h"
#include "framework/desktop.h"
#include "framework/icons.h"
#include "framework/idlehandler.h"
#include "framework/mainframe.h"
#include "framework/mdichild.h"
#include "framework/mdiframe.h"
#include "framework/mrufilelist.h"
#include "framework/printing.h"
#include "framework/simwindows/singlechild.h"
#include "framework/splash.h"
#include "framework/textwidth.h"
#include "framework/toolbars.h"
#include "framework/utils.h"
#include "framework/winregistry.h"
#include "platform/qt/ansi.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/help.h"
#include "platform/system.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace harvel {

namespace {

// Registry section shared by ReadSettings and FormClose; both must use the same name, or the
// stored place and bar visibility would not come back.
const QString MainSection = QStringLiteral("MainWindow");
// Description and pattern pairs separated by '|', turned into a Qt filter by QtFileFilter before
// the open dialog sees it.
const char* const SourceFilter = "Tavrissel BASIC Dateien (*.bas)|*.bas|Alle Dateien (*.*)|*.*";

QString ProgramDirectory() {
    return QString::fromStdString(platform::ProgramDirectory());
}

// Every window the desktop file can hold, registered before the desktop is read.
void RegisterDesktopWindowClasses() {
    RegisterMDIChildClass<TEditorForm>();
    RegisterMDIChildClass<TMessageForm>();
    RegisterMDIChildClass<TTerminalForm>();
    RegisterMDIChildClass<TWatchForm>();
    RegisterMDIChildClass<TLinotrexFileForm>();
}

} // namespace

// A replaceable static hook for choosing a file to open. DoFileOpen treats a null hook, or an
// empty name from a cancelled dialog, as no choice.
std::function<QString(QWidget*)> TMainForm::ChooseOpenFile = [](QWidget* owner) {
    return QFileDialog::getOpenFileName(owner, QString(), QString(),
                                        platform::QtFileFilter(QLatin1String(SourceFilter)));
};

// The help file is named after the program file. For a program file ide.exe, completeBaseName
// gives "ide", so the help file is ide.hlp in the program directory.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QLatin1String(MainProgramTitle));
    // Only filled in when nothing set the name before construction, so a name given earlier is
    // kept.
    if (DesktopFileName.isEmpty())
        DesktopFileName = DefaultDesktopFileName();
    const QFileInfo program(QString::fromStdString(platform::ProgramFilePath()));
    platform::SetHelpFile(ProgramDirectory() + program.completeBaseName() + QStringLiteral(".hlp"));
    // The window classes must be registered before FormShowFirst reads the desktop, which happens
    // on the first show.
    RegisterDesktopWindowClasses();

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    dockToolbar_ = new TDockToolbar(central);
    dockToolbar_->setObjectName(QStringLiteral("DockToolbar"));
    mdiArea_ = new QMdiArea(central);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    column->addWidget(dockToolbar_);
    // Stretch factor 1 gives the MDI area all the height the toolbar leaves.
    column->addWidget(mdiArea_, 1);
    setCentralWidget(central);

    // CreateToolbars and CreateSearchDialogs refer to dockToolbar_ and mdiArea_, so the central
    // widget has to exist first.
    CreateMenus();
    CreateToolbars();
    CreateSearchDialogs();
    FitDialogsToCaptions();

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    // Minimum widths for the three fixed panels. Each panel takes the larger of this value and the
    // width of its longest text in the panel's own font.
    const int widths[] = {60, 60, 80};
    // The longest text each fixed panel shows.
    const QStringList texts[] = {
        {QStringLiteral("99999:999")},
        {QStringLiteral("Geändert")},
        {QStringLiteral("Nur lesen"), QStringLiteral("Einfügen"), QStringLiteral("Überschreiben")}};
    // Four panels: caret position, modified mark, edit mode, and a stretching fourth panel for the
    // hint or status text (see AppHint). The widths and texts arrays have only three entries, so
    // they are read only while i < 3.
    for (int i = 0; i < 4; ++i) {
        statusPanels_[i] = new QLabel(this);
        statusBar()->addWidget(statusPanels_[i], i == 3 ? 1 : 0);
        if (i < 3)
            statusPanels_[i]->setFixedWidth(
                std::max(widths[i], TextsWidth(statusPanels_[i]->fontMetrics(), texts[i])));
        else
            statusPanels_[i]->setMinimumWidth(50);
    }

    // The timer is started at the end of FormShowFirst. When it fires it stops itself, so it runs
    // once, and then removes the splash.
    splashTimer_ = CreateSplashTimer(this);
    ConnectCommand(splashTimer_, this, [this] {
        splashTimer_->stop();
        delete splash_;
        // Tool windows open at the last close were created hidden by their settings.
        for (QWidget* window :
             {static_cast<QWidget*>(DigitalPortForm), static_cast<QWidget*>(AnalogPortForm)})
            if (window)
                window->show();
        activateWindow();
    });

    // Idle calls: whenever events have been handled, at once again while a window wants more.
    idleHandler_ = new TIdleHandler(
        this, [this] { return AppIdle(); }, [this] { EnableCommands(); });

    resize(800, 600);
}

TMainForm::~TMainForm() {
    // Stopped first, so no idle call runs AppIdle against a window that is being torn down.
    idleHandler_->Stop();
    // No more files can be dropped onto a window that is going away.
    setAcceptDrops(false);
    // The wrapper outlives this window: none of its hooks may lead here any more.
    Linotrex().Views() = TLinotrexViews();
    EditorSearch().OpenDialog = nullptr;
    // The children go before the hooks and lists they call into.
    for (QMdiSubWindow* child : mdiArea_->subWindowList())
        delete child;
    delete splash_;
}

// ---------------------------------------------------------------------------------------------
// Menus and tool bars

QAction* TMainForm::AddCommand(QMenu* menu, const char* name, const QString& caption, int cmd,
                               const QKeySequence& shortcut) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    SetCommandTag(item, cmd);
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    ConnectCommand(item, this, [this, cmd] { DoChildCommand(cmd); });
    return item;
}

// With a null handler the item is created unconnected, and the caller connects it to a lambda of
// its own.
QAction* TMainForm::AddItem(QMenu* menu, const char* name, const QString& caption,
                            const QKeySequence& shortcut, void (TMainForm::*handler)()) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    if (handler)
        ConnectCommand(item, this, handler);
    return item;
}

// The button carries the command number as its tag. Buttons created with 0, such as Open and the
// beep toggle, get their real action connected by the caller.
QToolButton* TMainForm::AddButton(TMHToolbar* bar, const char* name, const QString& hint, int cmd,
                                  const QIcon& icon) {
    QToolButton* button =
        AddCommandButton(bar, hint, icon, cmd, this, [this](int c) { DoChildCommand(c); });
    button->setObjectName(QLatin1String(name));
    return button;
}

// Creates the menu bar's entries in order: file, edit, view, development, simulator, options,
// window and help.
void TMainForm::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    auto addMenu = [bar](const char* name, const QString& caption) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    using K = QKeySequence;

    QMenu* file = addMenu("FileMenu", QStringLiteral("&Datei"));
    AddItem(file, "FileNewItem", QStringLiteral("&Neu"), K(Qt::CTRL | Qt::Key_N),
            &TMainForm::DoFileNew);
    AddItem(file, "FileOpenItem", QStringLiteral("Ö&ffnen..."), K(Qt::CTRL | Qt::Key_O),
            &TMainForm::DoFileOpen);
    AddCommand(file, "FileSaveItem", QStringLiteral("&Speichern"), cmSave, K(Qt::CTRL | Qt::Key_S));
    AddCommand(file, "FileSaveAsItem", QStringLiteral("Speichern &unter..."), cmSaveAs);
    file->addSeparator();
    QAction* printItem = AddCommand(file, "FilePrintItem", QStringLiteral("&Drucken..."), cmPrint);
    QAction* printerSetupItem = AddItem(file, "FilePrinterSetupItem",
                                        QStringLiteral("D&ruckereinrichtung..."), {}, nullptr);
    ConnectCommand(printerSetupItem, this, [this] { RunPrinterSetup(this); });
    QAction* exitItem = AddItem(file, "FileExitItem", QStringLiteral("&Beenden"), {}, nullptr);
    ConnectCommand(exitItem, this, &QWidget::close);
    file->insertSeparator(exitItem);

    // Choosing a recent file goes through OpenEditor, so a file that is already open is brought
    // forward instead of being loaded twice.
    mruFiles_ = CreateRecentFilesList(this, QStringLiteral("MRUList"), file, printItem,
                                      [this](const QString& name) { OpenEditor(name); });

    QMenu* edit = addMenu("EditMenu", QStringLiteral("&Bearbeiten"));
    AddCommand(edit, "EditUndoItem", QStringLiteral("&Rückgängig"), cmUndo,
               K(Qt::CTRL | Qt::Key_Z));
    AddCommand(edit, "EditRedoItem", QStringLiteral("&Wiederherstellen"), cmRedo,
               K(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
    edit->addSeparator();
    AddCommand(edit, "EditCutItem", QStringLiteral("&Ausschneiden"), cmCut,
               K(Qt::CTRL | Qt::Key_X));
    AddCommand(edit, "EditCopyItem", QStringLiteral("&Kopieren"), cmCopy, K(Qt::CTRL | Qt::Key_C));
    AddCommand(edit, "EditPasteItem", QStringLiteral("&Einfügen"), cmPaste,
               K(Qt::CTRL | Qt::Key_V));
    AddCommand(edit, "EditClearItem", QStringLiteral("&Löschen"), cmDelete);
    edit->addSeparator();
    AddCommand(edit, "EditFindItem", QStringLiteral("&Suchen..."), cmFind, K(Qt::CTRL | Qt::Key_F));
    AddCommand(edit, "EditFindNextItem", QStringLiteral("&Weitersuchen"), cmFindNext,
               K(Qt::Key_F3));
    AddCommand(edit, "EditFindPrevItem", QStringLiteral("&Rückwärts suchen"), cmFindPrev,
               K(Qt::SHIFT | Qt::Key_F3));
    AddCommand(edit, "EditReplaceItem", QStringLiteral("&Ersetzen..."), cmReplace,
               K(Qt::CTRL | Qt::Key_H));
    edit->addSeparator();
    AddCommand(edit, "EditClearWindowItem", QStringLiteral("&Fensterinhalt löschen"),
               cmClearWindow);

    viewMenu_ = addMenu("ViewMenu", QStringLiteral("&Ansicht"));
    viewToolbarsItem_ =
        AddItem(viewMenu_, "ViewToolbarsItem", QStringLiteral("&Symbolleisten"), {}, nullptr);
    viewToolbarsItem_->setCheckable(true);
    // Each click flips the bar's visibility. UpdateViewMenu sets the check mark from the real
    // state each time the menu opens.
    ConnectCommand(viewToolbarsItem_, this,
                   [this] { dockToolbar_->setVisible(dockToolbar_->isHidden()); });
    viewStatusbarItem_ =
        AddItem(viewMenu_, "ViewStatusbarItem", QStringLiteral("Status&leiste"), {}, nullptr);
    viewStatusbarItem_->setCheckable(true);
    ConnectCommand(viewStatusbarItem_, this,
                   [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    viewMenu_->addSeparator();
    viewCompiledItem_ =
        AddItem(viewMenu_, "ViewCompiledItem", QStringLiteral("&Compilierter Quelltext"),
                K(Qt::ALT | Qt::Key_0), &TMainForm::ViewCompiledSource);
    using Opener = std::function<void()>;
    // Each row is an object name, a caption and the function that shows the window. The loop below
    // gives the rows Alt+1 to Alt+6 in table order, so Messages gets Alt+1 and the analog ports
    // get Alt+6; Alt+0 is taken by the compiled-source item.
    const std::tuple<const char*, const char*, Opener> windows[] = {
        {"ViewMessageItem", "&Meldungen", [this] { ShowMessageWindow(mdiArea_, true); }},
        {"ViewWatchItem", "Ü&berwachte Variablen", [this] { ShowWatchWindow(mdiArea_, true); }},
        {"ViewTerminalItem", "&Terminal", [this] { ShowTerminalWindow(mdiArea_, true); }},
        {"ViewDataItem", "&Datenaufzeichnung", [this] { ShowDataWindow(mdiArea_, true); }},
        {"ViewDigPortItem", "Digitale &Ports", [this] { ShowDigitalPortWindow(this); }},
        {"ViewAnaPortItem", "A&naloge Ports", [this] { ShowAnalogPortWindow(this); }}};
    int key = Qt::Key_1;
    for (const auto& [name, caption, opener] : windows) {
        // key++ relies on Qt::Key_1 to Qt::Key_6 being consecutive values.
        QAction* item = AddItem(viewMenu_, name, QString::fromUtf8(caption),
                                K(Qt::ALT | static_cast<Qt::Key>(key++)), nullptr);
        ConnectCommand(item, this, opener);
    }
    connect(viewMenu_, &QMenu::aboutToShow, this, &TMainForm::UpdateViewMenu);

    QMenu* develop = addMenu("DevelopmentMenu", QStringLiteral("&Entwicklung"));
    AddCommand(develop, "DevelopCompileItem", QStringLiteral("&Compilieren"), cmCompile,
               K(Qt::CTRL | Qt::Key_F9));
    AddCommand(develop, "DevelopDownloadItem", QStringLiteral("In Tavrissel-&Unit übertragen"),
               cmCompileDownload, K(Qt::Key_F12));
    develop->addSeparator();
    AddCommand(develop, "DevelopNextErrorItem", QStringLiteral("&Nächster Fehler"), cmNextError,
               K(Qt::ALT | Qt::Key_F8));
    AddCommand(develop, "DevelopPrevErrorItem", QStringLiteral("&Vorheriger Fehler"), cmPrevError,
               K(Qt::ALT | Qt::Key_F7));

    QMenu* simulator = addMenu("SimulatorMenu", QStringLiteral("&Simulator"));
    AddCommand(simulator, "SimulatorToggleBkptItem", QStringLiteral("&Haltepunkt umschalten"),
               cmToggleBreakpoint, K(Qt::CTRL | Qt::Key_F8));
    AddCommand(simulator, "SimulatorGotoCursorItem", QStringLiteral("Bis zum &Cursor ausführen"),
               cmRunToCursor, K(Qt::Key_F4));
    AddCommand(simulator, "SimulatorWatchItem", QStringLiteral("&Variable überwachen"),
               cmWatchAtCaret, K(Qt::CTRL | Qt::Key_F7));
    simulator->addSeparator();
    AddCommand(simulator, "SimulatorRunItem", QStringLiteral("&Ausführen"), cmRun, K(Qt::Key_F9));
    AddCommand(simulator, "SimulatorStepItem", QStringLiteral("&Einzelschritt"), cmStep,
               K(Qt::Key_F8));
    AddCommand(simulator, "SimulatorResetItem", QStringLiteral("Programm &zurücksetzen"), cmReset,
               K(Qt::CTRL | Qt::Key_F2));
    AddCommand(simulator, "SimulatorStopItem", QStringLiteral("A&nhalten"), cmStop,
               K(Qt::Key_Escape));

    // These four menus get their command items enabled just before they open, through the same
    // test that DoChildCommand applies.
    for (QMenu* menu : {file, edit, develop, simulator})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            EnableCommandItems(menu, cmContainer,
                               [this](int cmd) { return IsChildCommandEnabled(cmd); });
        });

    QMenu* optionMenu = addMenu("OptionMenu", QStringLiteral("&Optionen"));
    optionEnvironmentItem_ =
        AddItem(optionMenu, "OptionEnvironmentItem", QStringLiteral("&Umgebung..."), {},
                &TMainForm::OptionEnvironment);
    AddItem(optionMenu, "OptionColorItem", QStringLiteral("&Farben und Schriften..."), {},
            &TMainForm::OptionColors);

    QMenu* window = addMenu("WindowMenu", QStringLiteral("&Fenster"));
    new TWindowMenu(window, mdiArea_);

    QMenu* help = addMenu("HelpMenu", QStringLiteral("&Hilfe"));
    AddItem(help, "HelpContentsItem", QStringLiteral("&Hilfethemen"), {}, &TMainForm::HelpContents);
    AddItem(help, "HelpAboutItem", QStringLiteral("&Info über..."), {}, &TMainForm::HelpAbout);
}

void TMainForm::CreateToolbars() {
    QStyle* s = style();
    auto* mainBar = new TMHToolbar(dockToolbar_);
    mainBar->setObjectName(QStringLiteral("MainToolBar"));
    mainBar->setToolTip(QStringLiteral("Allgemein"));
    // The command number 0 matches no child command. Opening runs DoFileOpen through the
    // connection below.
    auto* open = AddButton(mainBar, "FileOpenButton", QStringLiteral("Öffnen"), 0,
                           s->standardIcon(QStyle::SP_DialogOpenButton));
    ConnectCommand(open, this, &TMainForm::DoFileOpen);
    AddButton(mainBar, "FileSaveButton", QStringLiteral("Speichern"), cmSave,
              s->standardIcon(QStyle::SP_DialogSaveButton));
    AddButton(mainBar, "EditCutButton", QStringLiteral("Ausschneiden"), cmCut,
              s->standardIcon(QStyle::SP_DialogDiscardButton));
    AddButton(mainBar, "EditCopyButton", QStringLiteral("Kopieren"), cmCopy,
              s->standardIcon(QStyle::SP_FileDialogContentsView));
    AddButton(mainBar, "EditPasteButton", QStringLiteral("Einfügen"), cmPaste,
              s->standardIcon(QStyle::SP_FileDialogNewFolder));
    AddButton(mainBar, "EditClearButton", QStringLiteral("Löschen"), cmDelete,
              s->standardIcon(QStyle::SP_TrashIcon));
    AddButton(mainBar, "EditUndoButton", QStringLiteral("Rückgängig"), cmUndo,
              s->standardIcon(QStyle::SP_ArrowBack));
    AddButton(mainBar, "EditRedoButton", QStringLiteral("Wiederherstellen"), cmRedo,
              s->standardIcon(QStyle::SP_ArrowForward));
    AddButton(mainBar, "EditFindButton", QStringLiteral("Suchen"), cmFind,
              s->standardIcon(QStyle::SP_FileDialogDetailedView));
    AddButton(mainBar, "EditFindNextButton", QStringLiteral("Weitersuchen"), cmFindNext,
              s->standardIcon(QStyle::SP_ArrowDown));
    AddButton(mainBar, "EditFindPrevButton", QStringLiteral("Rückwärts suchen"), cmFindPrev,
              s->standardIcon(QStyle::SP_ArrowUp));

    auto* developBar = new TMHToolbar(dockToolbar_);
    developBar->setObjectName(QStringLiteral("DevelopmentToolbar"));
    developBar->setToolTip(QStringLiteral("Entwicklung"));
    AddButton(developBar, "LinotrexCompileButton", QStringLiteral("Compilieren"), cmCompile,
              s->standardIcon(QStyle::SP_BrowserReload));
    AddButton(developBar, "LinotrexDownloadButton", QStringLiteral("In Tavrissel-Unit übertragen"),
              cmCompileDownload, s->standardIcon(QStyle::SP_DriveNetIcon));
    AddButton(developBar, "NextErrorMsgButton", QStringLiteral("Nächster Fehler"), cmNextError,
              s->standardIcon(QStyle::SP_MessageBoxWarning));
    AddButton(developBar, "PrevErrorMsgButton", QStringLiteral("Vorheriger Fehler"), cmPrevError,
              s->standardIcon(QStyle::SP_MessageBoxCritical));

    auto* debugBar = new TMHToolbar(dockToolbar_);
    debugBar->setObjectName(QStringLiteral("DebugToolbar"));
    debugBar->setToolTip(QStringLiteral("Debug"));
    AddButton(debugBar, "DebugGoButton", QStringLiteral("Ausführen"), cmRun,
              SimulatorIcon(TSimulatorGlyph::Run));
    AddButton(debugBar, "DebugStepButton", QStringLiteral("Einzelschritt"), cmStep,
              SimulatorIcon(TSimulatorGlyph::Step));
    AddButton(debugBar, "DebugGoCursorButton", QStringLiteral("Bis zum Cursor ausführen"),
              cmRunToCursor, SimulatorIcon(TSimulatorGlyph::RunToCursor));
    AddButton(debugBar, "DebugBrkptButton", QStringLiteral("Haltepunkt umschalten"),
              cmToggleBreakpoint, s->standardIcon(QStyle::SP_DialogApplyButton));
    AddButton(debugBar, "DebugClearBrkptButton", QStringLiteral("Alle Haltepunkte löschen"),
              cmClearBreakpoints, s->standardIcon(QStyle::SP_DialogResetButton));
    AddButton(debugBar, "DebugStopButton", QStringLiteral("Anhalten"), cmStop,
              SimulatorIcon(TSimulatorGlyph::Stop));
    AddButton(debugBar, "DebugRestartButton", QStringLiteral("Programm zurücksetzen"), cmReset,
              SimulatorIcon(TSimulatorGlyph::Reset));
    // The button's check mark shows the wrapper's beep setting, not the button's own toggled
    // state. Each click flips the setting and reads it back, and EnableCommands repeats that sync
    // on every idle call.
    beepButton_ = AddButton(debugBar, "ToggleBeepButton", QStringLiteral("Tonausgabe umschalten"),
                            0, s->standardIcon(QStyle::SP_MediaVolume));
    beepButton_->setCheckable(true);
    ConnectCommand(beepButton_, this, [this] {
        TLinotrex& wrapper = Linotrex();
        wrapper.SetSimulatedBeep(!wrapper.SimulatedBeep());
        beepButton_->setChecked(wrapper.SimulatedBeep());
    });

    mainBar->move(0, 0);
    developBar->move(1, 0);
    debugBar->move(2, 0);
    // Called after all three bars are placed.
    dockToolbar_->Loaded();
}

// The editor component's dialogs; their buttons report here, and the active source window
// searches with the not-found message.
void TMainForm::CreateSearchDialogs() {
    findDlg_ = new ved::TVedFindDialog(nullptr, false, this);
    findDlg_->setObjectName(QStringLiteral("FindDlg"));
    replaceDlg_ = new ved::TVedFindDialog(nullptr, true, this);
    replaceDlg_->setObjectName(QStringLiteral("ReplaceDlg"));
    for (ved::TVedFindDialog* dialog : {findDlg_, replaceDlg_}) {
        dialog->setModal(false);
        // The dialogs' own click handlers are removed, so a click searches only through
        // DialogOnFind or DialogOnReplace, in the active editor.
        disconnect(dialog->FindButton(), &QPushButton::clicked, dialog, nullptr);
        ConnectCommand(dialog->FindButton(), this, [this, dialog] { DialogOnFind(dialog); });
    }
    disconnect(replaceDlg_->ReplaceButton(), &QPushButton::clicked, replaceDlg_, nullptr);
    disconnect(replaceDlg_->ReplaceAllButton(), &QPushButton::clicked, replaceDlg_, nullptr);
    ConnectCommand(replaceDlg_->ReplaceButton(), this, [this] { DialogOnReplace(false); });
    ConnectCommand(replaceDlg_->ReplaceAllButton(), this, [this] { DialogOnReplace(true); });
    // Shared search hook through which an editor opens these dialogs. The destructor clears it, so
    // no editor can call back into a destroyed window.
    EditorSearch().OpenDialog = [this](bool replace, const QPoint& at, const QString& preset) {
        OpenSearchDialog(replace, at, preset);
    };
}

void TMainForm::OpenSearchDialog(bool replace, const QPoint& at, const QString& preset) {
    // Text priority: a non-empty preset wins; otherwise text already in the box stays; otherwise
    // the last search text from EditorSearch is used.
    ved::TVedFindDialog* dialog = replace ? replaceDlg_ : findDlg_;
    if (!preset.isEmpty())
        dialog->FindEdit()->setText(preset);
    else if (dialog->FindEdit()->text().isEmpty())
        dialog->FindEdit()->setText(platform::AnsiToQString(EditorSearch().findText));
    dialog->move(at);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->FindEdit()->setFocus();
    // What the user types replaces the preset word rather than adding to it.
    dialog->FindEdit()->selectAll();
}

// Does nothing without an active source window. Searches run on the shared EditorSearch state,
// which this method fills from the dialog.
void TMainForm::DialogOnFind(ved::TVedFindDialog* dialog) {
    TEditorForm* editor = ActiveEditor();
    if (!editor)
        return;
    TEditorSearch& search = EditorSearch();
    // The replace flags are cleared, so a Find click never replaces, even from the replace dialog.
    search.options = dialog->Options() & ~(ved::soReplaceOnce | ved::soReplaceAll);
    // Only the find dialog hides and hands the focus back to the editor; the replace dialog stays
    // open for the next click.
    if (dialog == findDlg_) {
        findDlg_->hide();
        activateWindow();
        editor->TextEditor()->setFocus();
    }
    const QString text = dialog->FindEdit()->text();
    search.findText = platform::QStringToAnsi(text);
    editor->SearchText();
    // Searching again goes on from the match.
    search.options &= ~ved::soFromScope;
    dialog->FromStartBox()->setChecked(false);
    // Copies the text into the find dialog, so both dialogs offer the last searched text.
    findDlg_->FindEdit()->setText(text);
}

bool TMainForm::ReplaceAllowed() {
    TEditorForm* editor = ActiveEditor();
    // the command's enabling also brings the text's read-only state up to date
    return editor && IsChildCommandEnabled(cmReplace) && !editor->TextEditor()->ReadOnly();
}

void TMainForm::DialogOnReplace(bool all) {
    // A click can arrive before the next idle call has disabled the buttons.
    if (!ReplaceAllowed())
        return;
    TEditorForm* editor = ActiveEditor();
    TEditorSearch& search = EditorSearch();
    // Replace-all and replace-once are exclusive. With all = true, soReplaceOnce is cleared and
    // soReplaceAll is set from the click, not from the dialog's own flags.
    search.options = (replaceDlg_->Options() & ~(ved::soReplaceOnce | ved::soReplaceAll)) |
                     (all ? ved::soReplaceAll : ved::soReplaceOnce);
    search.findText = platform::QStringToAnsi(replaceDlg_->FindEdit()->text());
    search.replaceText = platform::QStringToAnsi(replaceDlg_->ReplaceEdit()->text());
    editor->SearchText();
    search.options &= ~ved::soFromScope;
    replaceDlg_->FromStartBox()->setChecked(false);
}

QMenu* TMainForm::Menu(const char* name) const {
    return menuBar()->findChild<QMenu*>(QLatin1String(name));
}

QAction* TMainForm::CommandItem(int cmd) const {
    return FindCommandItem(menuBar(), cmd);
}

QAction* TMainForm::NamedItem(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

// Linear scan of the dock's buttons. Returns the first button tagged with cmd, or nullptr when
// none is.
QToolButton* TMainForm::CommandButton(int cmd) const {
    for (QToolButton* button : dockToolbar_->findChildren<QToolButton*>())
        if (CommandTag(button) == cmd)
            return button;
    return nullptr;
}

void TMainForm::SetSplash(TSplashForm* splash) {
    splash_ = splash;
}

// qobject_cast gives nullptr when the current sub-window is not an MDI child form or when there is
// none.
TMDIChildForm* TMainForm::ActiveChild() const {
    // The current child stays the current one while another program has the focus.
    return qobject_cast<TMDIChildForm*>(mdiArea_->currentSubWindow());
}

TEditorForm* TMainForm::ActiveEditor() const {
    return qobject_cast<TEditorForm*>(ActiveChild());
}

// ---------------------------------------------------------------------------------------------
// Commands

void TMainForm::DoChildCommand(int cmd) {
    // A shortcut can arrive before the next idle call has disabled its item.
    if (!IsChildCommandEnabled(cmd))
        return;
    // The error-navigation commands work on the error list through GoToError, not through the
    // active child.
    if (cmd == cmNextError || cmd == cmPrevError) {
        GoToError(cmd == cmNextError ? 1 : -1, true);
        return;
    }
    if (TMDIChildForm* child = ActiveChild())
        child->DoCommand(cmd);
}

// With no active child, every command other than the two error commands is disabled.
bool TMainForm::IsChildCommandEnabled(int cmd) {
    if (cmd == cmNextError)
        return HasNextError();
    if (cmd == cmPrevError)
        return HasPreviousError();
    TMDIChildForm* child = ActiveChild();
    return child && child->IsCommandEnabled(cmd);
}

void TMainForm::EnableCommands() {
    // Menu items too: a shortcut acts only while its item is enabled.
    EnableCommandActions(this, cmContainer, [this](int cmd) { return IsChildCommandEnabled(cmd); });
    TLinotrex& wrapper = Linotrex();
    beepButton_->setChecked(wrapper.SimulatedBeep());
    // The compiled-source view, the environment options and the replace buttons depend on the
    // wrapper and the active editor, so they are refreshed on every idle call.
    viewCompiledItem_->setEnabled(wrapper.AttachedEditor() != nullptr);
    optionEnvironmentItem_->setEnabled(!wrapper.DownloadActive());
    replaceDlg_->SetReplaceEnabled(ReplaceAllowed());
}

void TMainForm::UpdateViewMenu() {
    viewToolbarsItem_->setChecked(!dockToolbar_->isHidden());
    viewStatusbarItem_->setChecked(!statusBar()->isHidden());
    viewCompiledItem_->setEnabled(Linotrex().AttachedEditor() != nullptr);
}

// ---------------------------------------------------------------------------------------------
// Files

TEditorForm* TMainForm::OpenEditor(const QString& fileName) {
    if (!fileName.isEmpty()) {
        const QString wanted = CanonicalFileName(fileName);
        for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
            auto* editor = qobject_cast<TEditorForm*>(window);
            // Untitled windows have no file name, so they are skipped and never match.
            if (!editor || editor->TextEditor()->FileName().empty())
                continue;
            const QString open =
                CanonicalFileName(QString::fromLocal8Bit(editor->TextEditor()->FileName()));
            if (open == wanted) {
                BringUpChild(*editor, mdiArea_);
                GiveKeysTo(*editor);
                return editor;
            }
        }
    }
    // Set right before Create, so the new window gets the default position in the normal state.
    TMDIChildForm::SetNextPlacement(TMDIChildForm::DefaultPosition, TMDIChildForm::DefaultPosition,
                                    TMDIChildForm::DefaultPosition, TMDIChildForm::DefaultPosition,
                                    wsNormal);
    // The stored name is absolute and cleaned, in local 8-bit encoding. For example,
    // "src/../a.bas" becomes "<current directory>/a.bas".
    const std::string name =
        fileName.isEmpty()
            ? std::string()
            : QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()).toLocal8Bit().toStdString();
    TEditorForm* form = nullptr;
    try {
        form = TMDIChildForm::Create<TEditorForm>(nullptr, name);
    } catch (const std::exception& error) {
        // A file that fails to load is reported in a box and leaves no half-built window behind.
        ShowError(ErrorText(error));
        return nullptr;
    }
    // Hooked before the window is shown, so even the first save reaches the recent-files list.
    HookEditor(form);
    mdiArea_->addSubWindow(form);
    form->show();
    mdiArea_->setActiveSubWindow(form);
    GiveKeysTo(*form);
    return form;
}

void TMainForm::GiveKeysTo(TEditorForm& editor) {
    // also when a tool window had them, as after a shortcut typed there
    editor.TextEditor()->setFocus();
    activateWindow();
}

// Also given each window that the desktop restores. Windows that are not source editors are left
// alone.
void TMainForm::HookEditor(QWidget* window) {
    if (auto* editor = qobject_cast<TEditorForm*>(window))
        editor->OnAddToRecentFiles = [this](const std::string& name) {
            mruFiles_->AddFile(QString::fromLocal8Bit(name));
        };
}

void TMainForm::DoFileNew() {
    OpenEditor(QString());
}

void TMainForm::DoFileOpen() {
    const QString name = ChooseOpenFile ? ChooseOpenFile(this) : QString();
    if (!name.isEmpty())
        OpenEditor(name);
}

void TMainForm::OpenDroppedFiles(const QStringList& fileNames) {
    for (const QString& name : fileNames)
        OpenEditor(name);
    // Runs once after all the files are opened, not once per file.
    BringUpAfterDrop(this);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted, so dropEvent receives only those.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QStringList names = DroppedFileNames(event->mimeData());
    event->acceptProposedAction();
    OpenDroppedFiles(names);
}

// ---------------------------------------------------------------------------------------------
// Idle, status and hints

bool TMainForm::AppIdle() {
    TLinotrex& wrapper = Linotrex();
    // The status text is re-read only when the wrapper reports a change. AppHint shows it only
    // while no hint stands.
    if (wrapper.StatusChanged()) {
        statusText_ = wrapper.GetStatusText();
        AppHint();
    }
    // A hint stands only while the pointer rests on what gave it.
    if (DropStaleHint(hint_))
        AppHint();
    bool more = false;
    if (TMDIChildForm* child = ActiveChild())
        more = child->Idle(this);
    EnableCommands();
    UpdateStatusPanels();
    return more;
}

// Skipped while the status bar is hidden. ReadSettings may have hidden it.
void TMainForm::UpdateStatusPanels() {
    if (statusBar()->isHidden())
        return;
    TEditorForm* editor = ActiveEditor();
    if (!editor) {
        // Unlike clear(), setText() leaves an empty panel alone: an idle call that changes
        // nothing must not lay out the status bar and so call itself again.
        for (int i = 0; i < 3; ++i)
            statusPanels_[i]->setText(QString());
        return;
    }
    THiliteEditor* text = editor->TextEditor();
    int column = 1;
    const int32_t line = text->GetCaretPosition(column);
    statusPanels_[0]->setText(QString::asprintf("%5d:%3d", line, text->CaretDisplayColumn()));
    statusPanels_[1]->setText(text->GetModified() ? QStringLiteral("Geändert") : QString());
    // Read-only takes precedence while the simulator runs in this editor; otherwise the editor's
    // insert or overwrite mode is shown.
    if (Linotrex().IsSimulatingIn(editor))
        statusPanels_[2]->setText(QStringLiteral("Nur lesen"));
    else
        statusPanels_[2]->setText(text->InsertMode() ? QStringLiteral("Einfügen")
                                                     : QStringLiteral("Überschreiben"));
}

void TMainForm::AppHint() {
    // A standing hint has precedence; an empty hint shows the wrapper's status text.
    statusPanels_[3]->setText(hint_.isEmpty() ? statusText_ : hint_);
}

bool TMainForm::event(QEvent* event) {
    // Every handler of the window (show, drop, close) runs guarded here.
    return MainWindowEvent(
        event, hint_, [this] { AppHint(); }, [&] { return QMainWindow::event(event); });
}

// ---------------------------------------------------------------------------------------------
// View, options and help

void TMainForm::ViewCompiledSource() {
    if (TSourceWindow* attached = Linotrex().AttachedEditor())
        attached->BringToFront();
}

void TMainForm::OptionEnvironment() {
    // The item is disabled during a download, and this check also covers a call that comes before
    // the next idle call.
    if (Linotrex().DownloadActive())
        return;
    if (!ExecuteEnvOptions(this, false))
        return;
    // Open windows are told of new options only when the dialog was accepted.
    ForEachChild(mdiArea_, [](TMDIChildForm& child) { child.OptionsChanged(); });
}

void TMainForm::OptionColors() {
    ExecuteColorOptions(this, [this] { ApplyColorsAndFonts(); });
}

void TMainForm::ApplyColorsAndFonts() {
    ForEachChild(mdiArea_, [](TMDIChildForm& child) { child.ColorsChanged(); });
}

void TMainForm::HelpContents() {
    // HelpUsed is set only when the help contents were actually shown.
    if (platform::ShowHelpContents())
        HelpUsed = true;
}

void TMainForm::HelpAbout() {
    // The about box is a local object, so it is destroyed when ShowAbout returns.
    TSplashForm about{QLatin1String(HarvelVersionText)};
    about.setWindowTitle(QStringLiteral("Über die Tavrissel/BASIC Entwicklungsumgebung"));
    about.ShowAbout(this);
}

// ---------------------------------------------------------------------------------------------
// First show: settings, keyword file and desktop

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // shown_ makes the start-up work run on the first show only, not each time the window
    // reappears.
    if (!shown_) {
        shown_ = true;
        FormShowFirst();
    }
}

void TMainForm::FormShowFirst() {
    setAcceptDrops(true);
    statusText_ = QStringLiteral("Bereit");
    TLinotrex& wrapper = Linotrex();
    // The wrapper's hooks and windows are connected before the desktop is read, so restored
    // windows are already wired to the wrapper.
    wrapper.Views().Idle = [this] { AppIdle(); };
    ConnectMessageWindow(mdiArea_, wrapper);
    ConnectTerminalWindow(mdiArea_, wrapper);
    ConnectWatchWindow(mdiArea_, wrapper);
    ConnectDataWindow(mdiArea_, wrapper);
    ConnectDigitalPortWindow(wrapper);
    ConnectAnalogPortWindow(wrapper);
    ConnectInputDialog(this, wrapper);
    ConnectEnvOptions(this, wrapper);
    // A keyword-file error is reported and the desktop is still read. A settings error skips both
    // the keyword file and the desktop. In either case the splash timer and the idle handler still
    // start.
    try {
        ReadSettings();
        try {
            LoadTokenFile();
        } catch (const std::exception& error) {
            ShowError(ErrorText(error));
        }
        ReadDesktop();
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
    splashTimer_->start();
    AppHint();
    idleHandler_->Start();
}

void TMainForm::ReadSettings() {
    TWinRegistry reg{QLatin1String(MainRegistryKey)};
    // stored tells whether the registry held a main window place; it decides below which
    // tool-window places are restored.
    const bool stored = ReadMainWindowPlace(reg, MainSection, this);
    statusBar()->setVisible(reg.ReadBool(MainSection, QStringLiteral("Statusbar"), true));
    dockToolbar_->setVisible(reg.ReadBool(MainSection, QStringLiteral("Toolbars"), true));
    mruFiles_->LoadFromRegistry(reg);
    Linotrex().LoadSettings(reg);
    EditorSettings().Load(reg);
    // Colour settings are loaded, applied to the editors and pushed to every open child in one
    // step.
    try {
        ColorSettings().Load(reg);
        ApplyEditorColors(ColorSettings());
        ApplyColorsAndFonts();
    } catch (const std::exception&) {
        // A damaged colour table leaves the defaults.
    }
    // The watch names and the data format count at every start; the windows' places only
    // with the main window's.
    ReadWatchSettings(reg, stored);
    ReadDataSettings(reg, stored);
    if (stored) {
        ReadTerminalSettings(reg);
        ReadMessageSettings(reg);
        ReadDigitalPortSettings(reg, this);
        ReadAnalogPortSettings(reg, this);
    } else {
        // With no stored main-window place, only the analog input settings are read, not the port
        // windows' places.
        ReadAnalogInputs(reg);
    }
}

void TMainForm::ReadDesktop() {
    ReadDesktopFile(DesktopFileName, [this](TDesktopReader& reader) {
        // Every restored window passes through HookEditor, so source windows from the desktop also
        // feed the recent-files list.
        LoadDesktopChildren(reader, mdiArea_, nullptr, [this](QWidget* w) { HookEditor(w); });
    });
}

// ---------------------------------------------------------------------------------------------
// Closing

bool TMainForm::FormCloseQuery() {
    // While a download runs, closing is refused with a beep and a box, and no source window is
    // asked.
    if (Linotrex().DownloadActive()) {
        platform::MessageBeep(platform::BeepKind::Default);
        platform::MessageBox(
            platform::BoxKind::Information,
            QStringLiteral("Die Anwendung kann nicht geschlossen werden, da die Kommunikation "
                           "mit der Tavrissel-Unit noch aktiv ist. Bitte warten Sie einen "
                           "Moment."),
            static_cast<platform::Buttons>(platform::Button::Ok));
        return false;
    }
    // Every source window is asked first; one that refuses keeps them all open.
    const QList<QMdiSubWindow*> children = mdiArea_->subWindowList();
    // Walks the windows from the end of the sub-window list to the start, and stops at the first
    // source window that refuses.
    for (qsizetype i = children.size() - 1; i >= 0; --i)
        if (auto* editor = qobject_cast<TEditorForm*>(children[i]);
            editor && !editor->AgreeToClose())
            return false;
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A close refused at any step keeps the windows as they are, and each asks again.
    CloseMainWindow(
        event, closing_, [this] { return FormCloseQuery(); }, [this] { return CloseWindows(); },
        [this] {
            // On a refused close, every source window withdraws its pending close. The idle
            // handler is started again, since CloseWindows may already have stopped it.
            for (QMdiSubWindow* child : mdiArea_->subWindowList())
                if (auto* editor = qobject_cast<TEditorForm*>(child))
                    editor->WithdrawClose();
            idleHandler_->Start();
        });
}

bool TMainForm::CloseWindows() {
    // The desktop holds the windows as their questions left them, before they close.
    TDesktopWriter desktop;
    // A failed snapshot is not reported here. It only turns the later desktop write into an
    // EDesktopError.
    bool desktopTaken = true;
    try {
        SaveDesktopChildren(desktop, mdiArea_);
    } catch (const std::exception&) {
        desktopTaken = false;
    }
    const QList<QMdiSubWindow*> children = mdiArea_->subWindowList();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        // QPointer, because closing one window can delete another one later in the list; a deleted
        // child is skipped.
        QPointer<QMdiSubWindow> child = children[i];
        // a window whose close failed stays, and so does the program
        if (child && !child->close())
            return false;
    }
    // From here the close can no longer be refused: idle calls stop, the settings are written,
    // then the desktop file.
    idleHandler_->Stop();
    FormClose();
    WriteDesktopFile(DesktopFileName, [&](TDesktopWriter& writer) {
        // Without a snapshot, the writer gets no data, and WriteDesktopFile receives the error
        // instead.
        if (!desktopTaken)
            throw EDesktopError(DesktopFileName);
        writer = desktop;
    });
    return true;
}

void TMainForm::FormClose() {
    // Writes the same keys and section that ReadSettings reads at the next start.
    TWinRegistry reg{QLatin1String(MainRegistryKey)};
    WriteMainWindowPlace(reg, MainSection, this);
    reg.WriteBool(MainSection, QStringLiteral("Statusbar"), !statusBar()->isHidden());
    reg.WriteBool(MainSection, QStringLiteral("Toolbars"), !dockToolbar_->isHidden());
    mruFiles_->SaveToRegistry(reg);
    Linotrex().SaveSettings(reg);
    EditorSettings().Save(reg);
    ColorSettings().Save(reg);
    WriteWatchSettings(reg);
    WriteTerminalSettings(reg);
    WriteMessageSettings(reg);
    WriteDataSettings(reg);
    WriteDigitalPortSettings(reg);
    WriteAnalogPortSettings(reg);
}

} // namespace harvel
