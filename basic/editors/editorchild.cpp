/*
 * Runs one MDI source window around a highlighting editor. It wires the editor's paragraph
 * callbacks to a breakpoint list kept in editor line numbers, and picks BASIC or assembler
 * highlighting from the file's extension. Menu and popup command numbers go through DoCommand and
 * IsCommandEnabled, which hand compile, run and watch requests to the shared Linotrex() object.
 * Process-wide settings, look and search state live in function-local statics that every window
 * reads. Windows without a file name take a number from a shared table for their caption, and the
 * desktop writer and reader store each window's name, number, view and breakpoints in one fixed
 * order.
 */
#include "basic/editors/editorchild.h"

#include "basic/commands.h"
#include "basic/editors/keywords.h"
#include "editor/vedcmd.h"
#include "framework/application.h"
#include "framework/editcommands.h"
#include "framework/printing.h"
#include "framework/utils.h"
#include "framework/winregistry.h"
#include "platform/qt/ansi.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/help.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPrinter>
#include <algorithm>
#include <array>

namespace harvel {

using platform::BoxKind;
using platform::Button;

namespace {

// Records which window owns each untitled number. Slot 0 is the fallback when every numbered slot
// is taken, and ReleaseUntitled clears an entry only when its own window calls it.
std::array<TEditorForm*, TEditorForm::UntitledSlots>& UntitledTable() {
    static std::array<TEditorForm*, TEditorForm::UntitledSlots> table{};
    return table;
}

// ASCII-only upper-casing: bytes outside a to z, including local 8-bit letters, pass through
// unchanged.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Strips everything up to the last '/', so "/src/demo.bas" becomes "demo.bas" and a name without a
// slash comes back whole.
QString WithoutDirectory(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    return QString::fromLocal8Bit(slash == std::string::npos ? name : name.substr(slash + 1));
}

// Forwards F1 to the help and the popup to the window.
class EditorKeys : public QObject {
public:
    // The filter is parented to the editor, so it is deleted with the editor.
    EditorKeys(THiliteEditor* editor, TEditorForm* form) : QObject(editor), form_(form) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
            // The help has no keyword index: Ctrl+F1 opens its contents.
            const bool shown = (static_cast<QKeyEvent*>(e)->modifiers() & Qt::ControlModifier)
                                   ? platform::ShowHelpContents()
                                   : platform::ShowHelpContext(10000);
            // HelpUsed is set only when a help page actually opened, but the key is swallowed
            // either way, so the editor never sees F1.
            if (shown)
                HelpUsed = true;
            return true;
        }
        // Enables the popup entries afresh each time the popup opens. The two submenu headers
        // carry data 0 and 1 and are skipped by the tag test; their items are checked one by one
        // instead.
        if (e->type() == QEvent::ContextMenu) {
            QMenu* popup = form_->LocalEditorPopup();
            for (QAction* action : popup->actions()) {
                const int tag = action->data().toInt();
                if (tag > 1)
                    action->setEnabled(form_->IsCommandEnabled(tag));
                if (action->menu())
                    for (QAction* item : action->menu()->actions())
                        item->setEnabled(form_->IsCommandEnabled(item->data().toInt()));
            }
            popup->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        }
        return false;
    }

private:
    // Not owned: the form owns the editor, which owns this filter, so the form outlives it.
    TEditorForm* form_;
};

} // namespace

// --- settings

TEditorSettings& EditorSettings() {
    // Each accessor holds a function-local static: one instance per process, built on first use
    // and shared by every editor window.
    static TEditorSettings settings;
    return settings;
}

TEditorLook& EditorLook() {
    static TEditorLook look;
    return look;
}

TEditorSearch& EditorSearch() {
    static TEditorSearch search;
    return search;
}

// Missing values fall back to the defaults given here, and each string is cut to 255 characters.
void TEditorSettings::Load(TWinRegistry& reg) {
    const QString s = QStringLiteral("Editor");
    auto str = [&](const char* ident, const std::string& def) {
        std::string v = reg.ReadString(s, QString::fromLatin1(ident), QString::fromLocal8Bit(def))
                            .toStdString();
        return v.substr(0, 255);
    };
    ASMFiles = str("ASMFiles", "*.ASM");
    BackupFiles = reg.ReadBool(s, QStringLiteral("BackupFiles"), true);
    BASICFiles = str("BASICFiles", "*.BAS");
    AutoIndent = reg.ReadBool(s, QStringLiteral("AutoIndent"), true);
    SearchAtCursor = reg.ReadBool(s, QStringLiteral("SearchAtCursor"), true);
    // stored 2 aligned at the line above, 1 real tabs, anything else fixed
    const int stored = reg.ReadInteger(s, QStringLiteral("TabMode"), 2);
    // Maps the stored number to the in-memory mode: 2 stays 2, 1 becomes 0, and anything else
    // becomes 1. Save reverses this, so a stored 1 loads as 0 and is written back as 1.
    TabMode = stored == 2 ? 2 : stored == 1 ? 0 : 1;
    TabWidth = reg.ReadInteger(s, QStringLiteral("TabWidth"), 8);
}

void TEditorSettings::Save(TWinRegistry& reg) const {
    const QString s = QStringLiteral("Editor");
    reg.WriteString(s, QStringLiteral("ASMFiles"), QString::fromLocal8Bit(ASMFiles));
    reg.WriteBool(s, QStringLiteral("BackupFiles"), BackupFiles);
    reg.WriteString(s, QStringLiteral("BASICFiles"), QString::fromLocal8Bit(BASICFiles));
    reg.WriteBool(s, QStringLiteral("AutoIndent"), AutoIndent);
    reg.WriteBool(s, QStringLiteral("SearchAtCursor"), SearchAtCursor);
    reg.WriteInteger(s, QStringLiteral("TabMode"), TabMode == 2 ? 2 : TabMode == 0 ? 1 : 0);
    reg.WriteInteger(s, QStringLiteral("TabWidth"), TabWidth);
}

// --- TEditorForm

TEditorForm::TEditorForm(TModel* model, const std::string& fileName, QWidget* parent)
    : TMDIChildForm(model, parent) {
    // The window deletes itself on close, so the destructor below runs for every closed window.
    setAttribute(Qt::WA_DeleteOnClose);
    new ved::TVedControllerComponent(this);
    editor_ = new THiliteEditor(this);
    editor_->setObjectName(QStringLiteral("TextEditor"));
    editor_->SetLeftMargin(18);
    editor_->SetParaLengthLimit(250);
    editor_->SetParaLimit(10000);
    editor_->SetUndoBufferSize(16384);
    editor_->SetWantTab(true);
    editor_->SetAutoIndent(true);
    editor_->SetBackupExt("BAK");
    // The paint and edit callbacks are hooked before any text is loaded, so the breakpoints follow
    // every paragraph change from the start.
    editor_->OnGetBrkptState = [this](int32_t line, bool& current, TBreakpointState& state) {
        GetBrkptState(line, current, state);
    };
    editor_->OnDeletedPara = [this](int32_t para) { DeletedPara(para); };
    editor_->OnInsertedPara = [this](int32_t para, int pos, int) { InsertedPara(para, pos); };
    editor_->OnJoinedPara = [this](int32_t para, int) { JoinedPara(para); };
    // Every change tells Linotrex() that this source was edited.
    editor_->OnChange = [this](ved::TVedCustomEditor&) { Linotrex().SourceEdited(this); };
    editor_->installEventFilter(new EditorKeys(editor_, this));
    setWidget(editor_);
    ResizeUnlessPlaced(560, 380);
    BuildPopup();

    // Colors and options are applied before the file name is set. OptionsChanged's ChooseLanguage
    // therefore finds no name, and the call below picks the language once the name is known.
    ColorsChanged();
    OptionsChanged();

    if (!fileName.empty()) {
        editor_->SetFileName(fileName);
        editor_->SetIsOpen(true);
        ChooseLanguage();
    }
    // An unnamed window claims its untitled number here.
    UpdateCaption();
}

// Linotrex() learns of the destruction first; the untitled number is then given back for the next
// new window.
TEditorForm::~TEditorForm() {
    Linotrex().EditorDestroyed(this);
    ReleaseUntitled();
}

// Each action carries its command number in its data, which both DoCommand and the EditorKeys
// popup handler read. The submenus' own actions carry 1 and 0, so the handler leaves them alone.
void TEditorForm::BuildPopup() {
    popup_ = new QMenu(this);
    auto add = [this](QMenu* menu, const QString& text, int tag) {
        QAction* action = menu->addAction(text);
        action->setData(tag);
        ConnectCommand(action, this, [this, tag] { DoCommand(tag); });
    };
    add(popup_, QStringLiteral("Ausschneiden"), 152);
    add(popup_, QStringLiteral("Kopieren"), 153);
    add(popup_, QStringLiteral("Einfügen"), 154);
    add(popup_, QStringLiteral("Löschen"), 155);
    popup_->addSeparator();
    add(popup_, QStringLiteral("Haltepunkt umschalten"), 300);
    add(popup_, QStringLiteral("Bis zum Cursor ausführen"), 301);
    add(popup_, QStringLiteral("Variable am Cursor überwachen"), 302);
    popup_->addSeparator();
    QMenu* marks = popup_->addMenu(QStringLiteral("Markierungen umschalten"));
    marks->menuAction()->setData(1);
    // There are eight marks each to set and to go to, numbered 180 to 187 and 190 to 197.
    for (int i = 0; i < 8; ++i)
        add(marks, QStringLiteral("Markierung %1").arg(i), 180 + i);
    QMenu* gotos = popup_->addMenu(QStringLiteral("Gehe zu Markierung"));
    gotos->menuAction()->setData(0);
    for (int i = 0; i < 8; ++i)
        add(gotos, QStringLiteral("Markierung %1").arg(i), 190 + i);
}

// Keeps a positive number already held. Otherwise it takes the lowest slot from 1 up that is free
// or already its own, and falls back to 0 when every slot is taken. Example: with windows holding
// 1 and 3, a new untitled window gets 2.
void TEditorForm::ClaimUntitled() {
    auto& table = UntitledTable();
    if (untitled_ <= 0) {
        untitled_ = 0;
        for (int n = 1; n < UntitledSlots; ++n) {
            if (!table[static_cast<size_t>(n)] || table[static_cast<size_t>(n)] == this) {
                untitled_ = n;
                break;
            }
        }
    }
    // A number that was kept is written into the table again as well.
    table[static_cast<size_t>(untitled_)] = this;
}

// Clears the slot only while it still points here, since LoadDesktop may have written another
// window into it; untitled_ is -1 afterwards in every case.
void TEditorForm::ReleaseUntitled() {
    auto& table = UntitledTable();
    if (untitled_ >= 0 && untitled_ < UntitledSlots &&
        table[static_cast<size_t>(untitled_)] == this)
        table[static_cast<size_t>(untitled_)] = nullptr;
    untitled_ = -1;
}

// releaseUntitled drops the number first. Without it, a window that has just received a file name
// keeps its slot until it closes.
void TEditorForm::UpdateCaption(bool releaseUntitled) {
    if (releaseUntitled)
        ReleaseUntitled();
    QString caption;
    if (!editor_->FileName().empty()) {
        caption = WithoutDirectory(editor_->FileName()) + QStringLiteral(" - ");
    } else {
        ClaimUntitled();
        caption = QStringLiteral("Unbenannt%1 - ").arg(untitled_);
    }
    // simulating_ is switched in IsCommandEnabled, which calls back here so that the caption shows
    // the mode.
    caption += simulating_ ? QStringLiteral("Simulator") : QStringLiteral("Editor");
    setWindowTitle(caption);
}

// A match counts only when the pattern ends at the list's end, a blank or a ';'. Example: in
// "*.BAS;*.BI", "*.B" is found at 0 followed by 'A' and at 6 followed by 'I', so it is not in the
// list; "*.BI" ends at the list's end and is.
bool TEditorForm::InList(const std::string& list, const std::string& pattern) {
    size_t at = 0;
    while ((at = list.find(pattern, at)) != std::string::npos) {
        const size_t end = at + pattern.size();
        if (end == list.size() || list[end] == ' ' || list[end] == ';')
            return true;
        at = end;
    }
    return false;
}

// Takes the extension only from a dot behind the last '/', upper-cases it and looks up "*" plus
// the extension; BASIC wins when a pattern is in both lists. Example: "/src/Demo.bas" gives
// "*.BAS". A name without an extension gives "*", which matches only where a '*' is followed by a
// blank, a ';' or the list's end.
void TEditorForm::ChooseLanguage() {
    Language language = LangNone;
    const std::string& name = editor_->FileName();
    if (!name.empty()) {
        const size_t dot = name.rfind('.');
        const size_t slash = name.rfind('/');
        const std::string ext =
            dot != std::string::npos && (slash == std::string::npos || dot > slash)
                ? name.substr(dot)
                : std::string();
        const std::string pattern = "*" + Upper(ext);
        if (InList(Upper(EditorSettings().BASICFiles), pattern))
            language = LangBasic;
        else if (InList(Upper(EditorSettings().ASMFiles), pattern))
            language = LangAsm;
    }
    // An unchanged language installs no new scanner and triggers no repaint.
    if (language == language_)
        return;
    language_ = language;
    if (language == LangBasic)
        editor_->OnSyntaxScan = [](const char* s, int& start, int& end, int len, THiliteMode& k) {
            return ScanBasicToken(KeywordTables(), s, start, end, len, k);
        };
    else if (language == LangAsm)
        editor_->OnSyntaxScan = [](const char* s, int& start, int& end, int len, THiliteMode& k) {
            return ScanAsmToken(KeywordTables(), s, start, end, len, k);
        };
    else
        editor_->OnSyntaxScan = nullptr;
    editor_->viewport()->update();
}

// Copies the shared EditorLook() into this editor's background, selection colors and fixed font,
// then repaints.
void TEditorForm::ColorsChanged() {
    const TEditorLook& look = EditorLook();
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Base, look.back);
    editor_->setPalette(pal);
    // Default highlight colors are switched off so that the selection colors below are used.
    editor_->HighlightColors().SetUseDefault(false);
    editor_->HighlightColors().SetTextColor(look.selText);
    editor_->HighlightColors().SetBackColor(look.selBack);
    editor_->FixedFont().SetColor(look.text);
    editor_->FixedFont().SetName(ved::TVedFixedFont::FamilyFor(look.fontName));
    editor_->FixedFont().SetSize(look.fontSize);
    editor_->FixedFont().SetStyle(look.bold, look.italic);
    editor_->viewport()->update();
}

// The language is chosen again because the file patterns may have changed; then the tab and indent
// settings are applied.
void TEditorForm::OptionsChanged() {
    ChooseLanguage();
    const TEditorSettings& s = EditorSettings();
    editor_->SetTabSize(s.TabWidth);
    // A TabMode above 2 is clamped to 2 before the cast.
    editor_->SetTabType(static_cast<ved::TTabType>(std::min<int>(s.TabMode, 2)));
    editor_->SetAutoIndent(s.AutoIndent);
}

// Answers the editor's paint query for one line. The execution-line flag is filled in only while
// no run is going on in this window; otherwise current keeps what the caller passed. A current
// line gets no breakpoint state. Otherwise the first entry on the line supplies the state, and a
// line without an entry leaves state untouched.
void TEditorForm::GetBrkptState(int32_t line, bool& current, TBreakpointState& state) {
    TLinotrex& wrapper = Linotrex();
    if (!wrapper.IsRunningIn(this))
        current = wrapper.IsExecLine(this, line);
    if (current)
        return;
    for (const auto& entry : breakpoints_) {
        if (entry->line == line) {
            state = entry->DisplayState();
            return;
        }
    }
}

// Drops the breakpoint on the deleted paragraph and moves later ones up by one. Example: with
// breakpoints on 5 and 9, deleting 5 leaves one on 8.
void TEditorForm::DeletedPara(int32_t para) {
    std::erase_if(breakpoints_, [para](const auto& e) { return e->line == para; });
    for (auto& entry : breakpoints_)
        if (entry->line > para)
            --entry->line;
    editor_->viewport()->update();
}

void TEditorForm::InsertedPara(int32_t para, int pos) {
    // A break at or before the line's first non-blank moves the statement down, and its
    // breakpoint with it: the first part then holds nothing but blanks. A break behind it
    // leaves the statement on its line.
    const std::string first = pos > 1 ? editor_->GetPara(para) : std::string();
    const bool moved = first.find_first_not_of(" \t") == std::string::npos;
    for (auto& entry : breakpoints_)
        if (entry->line > para || (entry->line == para && moved))
            ++entry->line;
    editor_->viewport()->update();
}

void TEditorForm::JoinedPara(int32_t para) {
    // Two breakpoints meeting on the joined line become one.
    const auto onLine = [&](int32_t line) {
        return std::any_of(breakpoints_.begin(), breakpoints_.end(),
                           [line](const auto& e) { return e->line == line; });
    };
    // The lower line's breakpoint is dropped only when the joined line already has one; otherwise
    // the shift below moves it onto para. Example: joining 3 and 4 with breakpoints on both gives
    // one on 3, and a breakpoint on 4 alone moves to 3.
    if (onLine(para))
        std::erase_if(breakpoints_, [para](const auto& e) { return e->line == para + 1; });
    for (auto& entry : breakpoints_)
        if (entry->line > para)
            --entry->line;
    editor_->viewport()->update();
}

// Returns the caret's line and discards the column.
int32_t TEditorForm::CaretLine() const {
    int column;
    return editor_->GetCaretPosition(column);
}

// A line outside the text, such as one just removed, repaints the whole view instead of one line.
// moveCaret puts the caret at column 1 of a valid line.
void TEditorForm::ShowBreakpointLine(int32_t line, bool moveCaret) {
    if (line < 1 || line > editor_->GetLineCount()) {
        editor_->viewport()->update();
        return;
    }
    editor_->RepaintLine(line);
    if (moveCaret)
        editor_->SetCaretPosition(line, 1);
}

void TEditorForm::BringToFront() {
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
    raise();
}

// Removes the line's breakpoint if there is one. Otherwise it adds one whose checked and valid
// flags are taken from Linotrex() at this moment. Either way the line is repainted.
void TEditorForm::ToggleBreakpoint(int32_t line) {
    auto it = std::find_if(breakpoints_.begin(), breakpoints_.end(),
                           [line](const auto& e) { return e->line == line; });
    if (it != breakpoints_.end()) {
        breakpoints_.erase(it);
    } else {
        auto entry = std::make_unique<TBrkptEntry>();
        entry->line = line;
        entry->checked = Linotrex().IsCompiledFor(this);
        entry->valid = Linotrex().IsValidBreakpointIn(this, line);
        breakpoints_.push_back(std::move(entry));
    }
    ShowBreakpointLine(line, false);
}

// A cancelled or empty choice changes nothing. The text is written before the name is taken; then
// the caption drops the untitled number and the language follows the new extension.
void TEditorForm::SaveAs() {
    platform::SaveDialogRequest request;
    const std::string& name = editor_->FileName();
    request.title =
        QStringLiteral("Speichere %1 als")
            .arg(name.empty() ? QStringLiteral("unbenannten Quelltext") : WithoutDirectory(name));
    request.fileName = QString::fromLocal8Bit(name);
    request.filter = QStringLiteral("Tavrissel BASIC Dateien (*.bas)|*.bas|Alle Dateien (*.*)|*.*");
    request.defaultExt = QStringLiteral("bas");
    const std::optional<QString> chosen = platform::SaveFileDialog(request);
    if (!chosen || chosen->isEmpty())
        return;
    const std::string file = chosen->toLocal8Bit().toStdString();
    SaveText(file);
    editor_->SetFileName(file);
    UpdateCaption(true);
    ChooseLanguage();
}

// The bookmark ranges are handled first, then the shared edit commands through DoEditCommand;
// whatever neither handles goes through the switch and on to TMDIChildForm.
void TEditorForm::DoCommand(int cmd) {
    TLinotrex& wrapper = Linotrex();
    if (cmd >= cmSetBookmark0 && cmd <= cmSetBookmark0 + 7) {
        editor_->SetMarker(cmd - cmSetBookmark0);
        return;
    }
    if (cmd >= cmGotoBookmark0 && cmd <= cmGotoBookmark0 + 7) {
        editor_->GotoMarker(cmd - cmGotoBookmark0);
        return;
    }
    if (DoEditCommand(*editor_, cmd))
        return;
    switch (cmd) {
    case cmSave:
        if (editor_->FileName().empty())
            SaveAs();
        else
            SaveText(editor_->FileName());
        break;
    case cmSaveAs:
        SaveAs();
        break;
    case cmPrint: {
        QPrinter printer;
        bool selectionOnly = false;
        if (RunPrintDialog(printer, this, editor_->HasSelection(), &selectionOnly))
            Print(printer, selectionOnly);
        break;
    }
    case cmDelete:
        if (editor_->HasSelection())
            editor_->ExecuteCommand(ved::ccDel, 0);
        break;
    case cmFind:
        OpenSearchDialog(false, QPoint(50, 110));
        break;
    case cmFindNext:
    case cmFindPrev: {
        TEditorSearch& search = EditorSearch();
        // Find next and find previous only search: the replace flags are cleared and the direction
        // flag is set from the command. The cleared flags stay cleared in the shared search state.
        search.options &= ~(ved::soReplaceOnce | ved::soReplaceAll);
        if (cmd == cmFindPrev)
            search.options |= ved::soBackwards;
        else
            search.options &= ~ved::soBackwards;
        SearchText();
        break;
    }
    case cmReplace:
        OpenSearchDialog(true, QPoint(80, 140));
        break;
    case cmCompile:
    case cmCompileDownload:
        // Compiling needs no other library command to be running and this window to be attached; a
        // download is only ever started here after compiling.
        if (wrapper.CanStartCommand() && wrapper.AttachEditor(this)) {
            wrapper.SetSource(*this);
            wrapper.CompileSource();
            if (cmd == cmCompileDownload)
                wrapper.StartDownload();
        }
        break;
    case cmToggleBreakpoint:
        ToggleBreakpoint(CaretLine());
        break;
    case cmRunToCursor:
        wrapper.RunTo(CaretLine());
        break;
    case cmWatchAtCaret: {
        const std::string word = WordAtCaret();
        if (!word.empty()) {
            // The watch window opens only when its callback is set; the watch is added either way.
            if (wrapper.Views().ShowWatchWindow)
                wrapper.Views().ShowWatchWindow();
            wrapper.AddWatch(word);
        }
        break;
    }
    case cmRun:
        wrapper.RunTo(-1);
        break;
    case cmStep:
        wrapper.StepOnce();
        break;
    case cmReset:
        wrapper.ResetSimulation(false);
        break;
    case cmClearBreakpoints:
        // Breakpoints are removed one at a time, so each line is repainted as its breakpoint goes.
        while (!breakpoints_.empty()) {
            const int32_t line = breakpoints_.back()->line;
            breakpoints_.pop_back();
            ShowBreakpointLine(line, false);
        }
        break;
    case cmStop:
        wrapper.UserBreak();
        break;
    default:
        TMDIChildForm::DoCommand(cmd);
        break;
    }
}

// Besides answering, this is where the window notices a simulation starting or ending in it: the
// editor turns read-only or writable and the caption changes. This happens whenever any command's
// state is queried.
bool TEditorForm::IsCommandEnabled(int cmd) {
    TLinotrex& wrapper = Linotrex();
    const bool simulating = wrapper.IsSimulatingIn(this);
    if (simulating != simulating_) {
        simulating_ = simulating;
        editor_->SetReadOnly(simulating);
        UpdateCaption();
    }
    const bool running = wrapper.IsRunningIn(this);
    // no command that calls the library starts while another runs or a download is under way
    const bool free = wrapper.CanStartCommand();
    if ((cmd >= cmSetBookmark0 && cmd <= cmSetBookmark0 + 7) ||
        (cmd >= cmGotoBookmark0 && cmd <= cmGotoBookmark0 + 7))
        return true;
    switch (cmd) {
    case cmSave:
        return editor_->GetModified();
    case cmSaveAs:
        return true;
    case cmPrint:
        return editor_->GetByteCount() > 0;
    case cmUndo:
        return !simulating_ && editor_->CanUndo();
    case cmRedo:
        return !simulating_ && editor_->CanRedo();
    case cmCut:
        return !simulating_ && editor_->HasSelection();
    case cmCopy:
        return editor_->HasSelection();
    case cmPaste:
        return !simulating_ && !QApplication::clipboard()->text().isEmpty();
    case cmDelete:
    case cmReplace:
        return !simulating_;
    case cmFind:
        return editor_->GetByteCount() > 0;
    case cmFindNext:
    case cmFindPrev:
        return !EditorSearch().findText.empty();
    case cmCompile:
    case cmCompileDownload:
        // Compiling is refused for assembler sources and for an empty text.
        return free && !running && editor_->GetByteCount() != 0 && language_ != LangAsm;
    case cmToggleBreakpoint:
        return editor_->GetLineLength(CaretLine()) > 0;
    case cmRunToCursor:
        return free && wrapper.IsValidBreakpointIn(this, CaretLine());
    case cmWatchAtCaret: {
        const std::string word = WordAtCaret();
        const char c = word.empty() ? '\0' : word[0];
        // Only a word starting with a letter or '_' can be watched, so "count" can but "12"
        // cannot.
        return !running && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_');
    }
    case cmRun:
    case cmStep:
        return free && wrapper.IsCompiledFor(this);
    case cmReset:
        return free && wrapper.IsSimulatingIn(this);
    case cmClearBreakpoints:
        return !breakpoints_.empty();
    case cmStop:
        return wrapper.IsRunning(); // in every window: the run may be shown elsewhere
    default:
        return TMDIChildForm::IsCommandEnabled(cmd);
    }
}

// Uses the editor's current word. When there is none and the caret is past column 1, it walks back
// from the caret over non-delimiters to the word just before it. Example: in "X = FOO" with the
// caret at 8, behind the last O, the walk stops at the blank before F (if the editor counts it as
// a delimiter) and returns "FOO".
std::string TEditorForm::WordAtCaret() const {
    std::string word = editor_->GetCurrentWord();
    const int32_t para = editor_->CaretPara();
    const int pos = editor_->CaretPos();
    if (!word.empty() || pos <= 1 || para < 1 || para > editor_->GetParaCount())
        return word;
    // right behind a word: that word
    const std::string text = editor_->GetPara(para);
    // A caret beyond the text's end returns the empty word.
    if (pos - 1 > static_cast<int>(text.size()))
        return word;
    int begin = pos - 1;
    const int end = begin;
    while (begin > 0 && !editor_->IsDelimiter(text[static_cast<size_t>(begin - 1)]))
        --begin;
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

// Does nothing until a dialog opener is registered in the shared search state. With SearchAtCursor
// set, the word at the caret is offered as the search text. The dialog is placed at the offset
// from the top-level window's corner.
void TEditorForm::OpenSearchDialog(bool replace, const QPoint& offset) {
    TEditorSearch& search = EditorSearch();
    if (!search.OpenDialog)
        return;
    QString preset;
    if (EditorSettings().SearchAtCursor)
        preset = platform::AnsiToQString(editor_->GetCurrentWord());
    search.OpenDialog(replace, window()->geometry().topLeft() + offset, preset);
}

// Runs find or replace with the shared search state. A result of -1 from Replace means nothing was
// found: it beeps, shows a message and is still returned to the caller.
int TEditorForm::SearchText() {
    const TEditorSearch& search = EditorSearch();
    // a replacement is an edit of the source like a typed one, also when it stops at an error
    int result = -1;
    editor_->ReportingChange(
        [&] { result = editor_->Replace(search.findText, search.replaceText, search.options); });
    if (result == -1) {
        platform::MessageBeep(platform::BeepKind::Exclamation);
        platform::MessageBox(
            BoxKind::Information,
            QStringLiteral("Text %1 nicht gefunden!").arg(platform::AnsiToQString(search.findText)),
            static_cast<platform::Buttons>(Button::Ok));
    }
    return result;
}

void TEditorForm::SaveText(const std::string& fileName) {
    // Backups follow the setting as it is at the save. The editor refuses a file this user may
    // not write before it touches the backup; the old file replaces an older backup, and a
    // backup that cannot be made leaves the text saved and is reported.
    editor_->SetMakeBackup(EditorSettings().BackupFiles);
    editor_->SaveToFile(fileName);
}

// Collects printable lines, each cut to 256 characters. For a selection, the last line is cut
// before endColumn and the first line's columns before startColumn are blanked, so text keeps its
// column. Example: selecting columns 5 to 10 of one line keeps nine characters and blanks the
// first four. Without a selection, an empty list is returned.
std::vector<std::string> TEditorForm::PrintLines(bool selectionOnly) const {
    std::vector<std::string> lines;
    int32_t first = 1, last = editor_->GetLineCount();
    int startColumn = 1, endColumn = 0;
    if (selectionOnly && !editor_->GetSelection(first, startColumn, last, endColumn))
        return lines;
    for (int32_t line = first; line <= last; ++line) {
        std::string text = editor_->GetLineString(line).substr(0, 256);
        if (selectionOnly) {
            if (line == last)
                text.resize(std::min(text.size(), static_cast<size_t>(std::max(endColumn - 1, 0))));
            if (line == first)
                std::fill_n(
                    text.begin(),
                    std::min(text.size(), static_cast<size_t>(std::max(startColumn - 1, 0))), ' ');
        }
        lines.push_back(std::move(text));
    }
    return lines;
}

// Names the print job and heads the listing with the file's name without its directory, converting
// each line with AnsiToQString.
void TEditorForm::Print(QPrinter& printer, bool selectionOnly) const {
    const std::string& name = editor_->FileName();
    printer.setDocName(name.empty() ? QStringLiteral("Quelltext aus Quorvin")
                                    : QStringLiteral("%1 aus Quorvin").arg(WithoutDirectory(name)));
    QStringList lines;
    for (const std::string& line : PrintLines(selectionOnly))
        lines << platform::AnsiToQString(line);
    PrintListing(printer, editor_->FixedFont().Font(),
                 name.empty() ? QStringLiteral("Unbenannter Quelltext") : WithoutDirectory(name),
                 lines);
}

// A run in this window is broken off and the close refused, so closing takes a second attempt; a
// refused detach also refuses. Unmodified text closes at once. Yes saves and allows the close only
// if the modified flag went off, No discards, and Cancel or any other answer refuses.
bool TEditorForm::CloseQuery() {
    TLinotrex& wrapper = Linotrex();
    if (wrapper.IsRunningIn(this)) {
        wrapper.UserBreak();
        return false;
    }
    if (!wrapper.DetachEditor(this))
        return false;
    if (!editor_->GetModified())
        return true;
    const std::string& name = editor_->FileName();
    const QString question =
        name.empty() ? QStringLiteral("Unbenannten Quelltext speichern?")
                     : QStringLiteral("Änderungen in %1 speichern?").arg(WithoutDirectory(name));
    switch (platform::MessageBox(BoxKind::Confirmation, question,
                                 Button::Yes | Button::No | Button::Cancel)) {
    case Button::Yes:
        // A save that fails is shown here and refuses the close: the text stays.
        RunCommand([this] { DoCommand(cmSave); });
        return !editor_->GetModified();
    case Button::No:
        return true;
    default:
        return false;
    }
}

// Stores the answer so that the closeEvent which follows does not ask a second time.
bool TEditorForm::AgreeToClose() {
    closeAgreed_ = CloseQuery();
    return closeAgreed_;
}

void TEditorForm::closeEvent(QCloseEvent* event) {
    // A failure refuses the close: the window and its text stay.
    platform::GuardEvent(event, [&] {
        if (!closeAgreed_ && !CloseQuery()) {
            event->ignore();
            return;
        }
        // Reset at once, so that a later close asks again.
        closeAgreed_ = false;
        // Only named files go to the recent list, and only when that callback is set.
        if (!editor_->FileName().empty() && OnAddToRecentFiles)
            OnAddToRecentFiles(editor_->FileName());
        ReleaseUntitled();
        TMDIChildForm::closeEvent(event);
    });
}

// Always writes the name and the untitled number. For a named file it also writes the top line,
// caret line and column, the breakpoint count and each breakpoint's line. LoadDesktop reads the
// same fields in the same order, so both must change together.
void TEditorForm::SaveDesktop(TDesktopWriter& writer) {
    TMDIChildForm::SaveDesktop(writer);
    const std::string& name = editor_->FileName();
    writer.WriteFileName(QString::fromLocal8Bit(name));
    writer.WriteInteger(untitled_);
    if (name.empty())
        return;
    int column = 1;
    const int32_t line = editor_->GetCaretPosition(column);
    writer.WriteInteger(editor_->GetTopLine());
    writer.WriteInteger(line);
    writer.WriteInteger(column);
    writer.WriteInteger(static_cast<int32_t>(breakpoints_.size()));
    for (const auto& entry : breakpoints_)
        writer.WriteInteger(entry->line);
}

// Drops the number the constructor claimed before taking the stored one, which is written into the
// table even if another window holds it. With an out-of-range number and no name, the window
// claims a fresh number in UpdateCaption.
void TEditorForm::LoadDesktop(TDesktopReader& reader) {
    TMDIChildForm::LoadDesktop(reader);
    const std::string name = reader.ReadFileName().toLocal8Bit().toStdString();
    const int32_t number = reader.ReadInteger();
    ReleaseUntitled();
    editor_->SetFileName(name);
    if (number >= 0 && number < UntitledSlots) {
        untitled_ = number;
        UntitledTable()[static_cast<size_t>(number)] = this;
    }
    if (!name.empty()) {
        editor_->SetIsOpen(true);
        const int32_t top = reader.ReadInteger();
        const int32_t line = reader.ReadInteger();
        const int32_t column = reader.ReadInteger();
        // the file may have been shortened since
        editor_->RestoreView(top, line, column);
        // Only lines of the text, each once; a damaged list costs the breakpoints alone.
        try {
            const int32_t count = reader.ReadInteger();
            for (int32_t i = 0; i < count; ++i) {
                const int32_t line = reader.ReadInteger();
                if (line < 1 || line > editor_->GetLineCount() ||
                    std::any_of(breakpoints_.begin(), breakpoints_.end(),
                                [line](const auto& e) { return e->line == line; }))
                    continue;
                auto entry = std::make_unique<TBrkptEntry>();
                entry->line = line;
                breakpoints_.push_back(std::move(entry));
            }
        } catch (const EDesktopError&) {
            // Entries read before the error are dropped too.
            breakpoints_.clear();
        }
        editor_->viewport()->update();
    }
    // An unnamed window claims a number here if none was restored, and the language follows the
    // restored name.
    UpdateCaption();
    ChooseLanguage();
}

} // namespace harvel
