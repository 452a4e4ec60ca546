/*
 * Holds one project: its comment, lookup tables and program cells, with an engine handle made in
 * the constructor and destroyed only after the cells are cleared. DoSave writes the project text
 * as a signature, a version, the table-name counter and then one marked section each for the
 * comment, the tables and the cells. DoLoad splits the file into lines and ReadProject checks the
 * header, then reads the sections, repairing damage as it goes; warnings are collected and shown
 * only after a file is accepted. The desktop file stores the file name, breakpoints and watches.
 * Printing places each cell's bitmap on pages through LayoutPrintPages.
 */
#include "graphical/model/quendalmodel.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "framework/desktop.h"
#include "framework/mdichild.h"
#include "framework/printing.h"
#include "framework/utils.h"
#include "graphical/model/projecttext.h"
#include "graphical/model/readreport.h"
#include "graphical/model/simulatoriostate.h"
#include "platform/qt/ansi.h"
#include "platform/qt/dialogs.h"
#include "platform/system.h"

namespace {

// The first line of every saved file; ReadProject refuses any file whose first line is not exactly
// this text.
const char* const Signature = "MIRELT Tavrissel plus - project file";

// Converts watch names for the desktop writer; LoadDesktop converts them back with QStringToAnsi.
QString Ansi(const std::string& text) {
    return platform::AnsiToQString(text);
}

// A substring test, so a line is escaped whenever the end marker appears anywhere in it, not only
// when the line is the marker alone.
bool Contains(const std::string& line, const char* what) {
    return line.find(what) != std::string::npos;
}

// A comment line that would end its section early, or would not survive the line split, is
// written in the escaped form; every other line stays as older files have it.
std::string CommentLineOut(const std::string& line) {
    // Three cases are escaped: the comment end marker anywhere in the line, an ESC as the first
    // character, or an embedded CR or LF. An empty line is never escaped.
    const bool escape = Contains(line, CommentEnd) || (!line.empty() && line[0] == '\x1B') ||
                        line.find_first_of("\r\n") != std::string::npos;
    return escape ? EscapeTextLine(line, true) : line;
}

// A file cut off inside a section, or a section that lost its end, opens with what it holds;
// the user is warned.
QString MissingMarker(const char* marker, const QString& fileName) {
    // Used for both a missing comment end and a missing table end; the marker text is inserted as
    // it is written in the file.
    return QStringLiteral("Fehlendes %1 in %2!").arg(QLatin1String(marker), fileName);
}

// The cell and its blocks, with their wires' sources, move into another number; a default
// name follows the number.
void MoveCellIntoNumber(TBlockList& cell, int number) {
    // Moving to the same number changes nothing, not even the name.
    if (cell.CellNumber == number)
        return;
    // Only the default name follows the number. Example: cell 3 named "Zelle 3" moved to 7 becomes
    // "Zelle 7", while a cell with any other name keeps it.
    if (cell.Name == "Zelle " + std::to_string(cell.CellNumber))
        cell.Name = "Zelle " + std::to_string(number);
    cell.CellNumber = uint16_t(number);
    // Each block takes the new number as well, so handles and wire sources match the cell's number
    // again.
    for (int i = 0; i < cell.Count(); ++i)
        cell.Get(i)->SetCellNumber(uint16_t(number));
}

} // namespace

// ---------------------------------------------------------------------------------------------

std::unique_ptr<TWatchEntry> TWatchEntry::CreateForBlock(EngineHandle engine, BlockHandle block) {
    // A block without a symbolic name cannot be watched; the caller gets null.
    const char* name = MoltraneGetSymbolicName(engine, block);
    if (!name)
        return nullptr;
    return CreateFromDesktop(engine, MoltraneGetMapCode(engine, block), name);
}

std::unique_ptr<TWatchEntry> TWatchEntry::CreateFromDesktop(EngineHandle engine, MapCode mapCode,
                                                            const std::string& name) {
    auto watch = std::make_unique<TWatchEntry>();
    watch->Engine = engine;
    watch->Name = name;
    watch->Code = mapCode;
    // The first value is read at creation, so the first Refresh marks only changes made after the
    // watch was added.
    watch->Value = MoltraneGetValue(engine, mapCode);
    return watch;
}

void TWatchEntry::Refresh() {
    const int32_t value = MoltraneGetValue(Engine, Code);
    // Changed reflects only the last Refresh. A value that changed once and then stayed the same
    // is unmarked again on the next refresh.
    Changed = value != Value;
    Value = value;
}

// ---------------------------------------------------------------------------------------------

TQuendalModel::TQuendalModel() : TModel(false) {
    // The engine must exist before anything else. On failure the user is told and EAbort ends the
    // construction, so a constructed model always holds an engine.
    Engine = MoltraneCreate();
    if (!Engine) {
        platform::MessageBeep(platform::BeepKind::Hand);
        platform::MessageBox(platform::BoxKind::Error,
                             QStringLiteral("Fehler bei Objekterstellung in der DLL - kritischer "
                                            "Abbruch!"),
                             static_cast<platform::Buttons>(platform::Button::Ok));
        throw EAbort();
    }
    // SimState is set after the reset, so a new model starts as changed, with nothing compiled.
    ResetSimulation(); // sends the options and the initial port levels first
    SimState = ssChanged;
}

TQuendalModel::~TQuendalModel() {
    // The destructor goes through the same teardown as an explicit FreeData.
    FreeData();
}

void TQuendalModel::FreeData() {
    // Watches and cells refer to the engine, so they are cleared before it is destroyed.
    Watches.clear();
    TerminalLines.clear();
    Comment.clear();
    Tables.clear();
    // The cells go before the engine that holds their pages.
    Cells.clear();
    if (Engine) {
        MoltraneDestroy(Engine);
        // Setting the handle to null keeps a second FreeData, such as the destructor's after an
        // explicit call, from destroying the engine twice.
        Engine = nullptr;
    }
    TModel::FreeData();
}

bool TQuendalModel::CloseQuery() {
    // While a run, a step or a pause is under way, closing only asks the simulation to stop and is
    // refused; the user must close again.
    if (SimState == ssRunning || SimState == ssStepping || SimState == ssPaused) {
        platform::MessageBeep(platform::BeepKind::Exclamation);
        DoSimCommand(cmStop);
        return false;
    }
    // A simulation halted at a position asks first; any answer other than Yes keeps the model
    // open.
    if (SimState == ssStopped) {
        platform::MessageBeep(platform::BeepKind::Question);
        if (platform::MessageBox(platform::BoxKind::Confirmation,
                                 QStringLiteral("Soll die laufende Simulation abgebrochen werden?"),
                                 platform::Button::Yes | platform::Button::No) !=
            platform::Button::Yes)
            return false;
    }
    return TModel::CloseQuery();
}

bool TQuendalModel::InitNew() {
    // A new project starts with a two-line placeholder comment, which DoSave then writes as a
    // comment section.
    Comment = {"Beschreiben Sie hier den Zweck", "und die Besonderheiten Ihres Programms..."};
    return true;
}

void TQuendalModel::GetFileDialogStrings(QString& filter, QString& defaultExt) {
    defaultExt = QStringLiteral("mtp");
    // The filter is in pipe-separated form, a description followed by its pattern.
    filter = QStringLiteral("Tavrissel plus Dateien (*.mtp)|*.mtp|");
}

QString TQuendalModel::GetUntitledName() {
    return QStringLiteral("Unbenannte Programmdatei");
}

// ---------------------------------------------------------------------------------------------

TBlockList* TQuendalModel::GetCell(int index) const {
    // Outside the range the result is null. This lets FindCell pass on the -1 from IndexOfCell
    // directly.
    return index >= 0 && index < CellCount() ? Cells[size_t(index)].get() : nullptr;
}

TConversionTable* TQuendalModel::GetTable(int index) const {
    return index >= 0 && index < TableCount() ? Tables[size_t(index)].get() : nullptr;
}

TWatchEntry* TQuendalModel::GetWatch(int index) const {
    return index >= 0 && index < WatchCount() ? Watches[size_t(index)].get() : nullptr;
}

std::string TQuendalModel::GetTerminalLine(int index) const {
    return index >= 0 && index < TerminalLineCount() ? TerminalLines[size_t(index)] : std::string();
}

// Positions and cell numbers are independent, so the lookup is a linear search. A number held by
// no cell gives -1.
int TQuendalModel::IndexOfCell(int number) const {
    for (int i = 0; i < CellCount(); ++i) {
        if (Cells[size_t(i)]->CellNumber == number)
            return i;
    }
    return -1;
}

TBlockList* TQuendalModel::FindCell(int number) const {
    return GetCell(IndexOfCell(number));
}

int TQuendalModel::IndexOfTable(int number) const {
    // Tables are numbered 1 to count in list order; AddReadTable keeps this by numbering each new
    // table size+1. Example: number 3 is index 2.
    return number >= 1 && number <= TableCount() ? number - 1 : -1;
}

TConversionTable* TQuendalModel::FindTable(int number) const {
    return GetTable(IndexOfTable(number));
}

TBlock* TQuendalModel::FindBlock(BlockHandle handle) const {
    // The cell number is the handle's upper 16 bits. Example: handle 0x00030012 is looked up in
    // cell 3.
    const TBlockList* cell = FindCell(int(uint32_t(handle) >> 16));
    return cell ? cell->FindBlock(handle) : nullptr;
}

void TQuendalModel::SetCurrentItem(int32_t item) {
    // Views are told before the change (data 0) and again after it (data 1), so they can clear the
    // old item and then show the new one.
    NotifyViews(nmCurrentItem, 0);
    CurrentItem = item;
    NotifyViews(nmCurrentItem, 1);
}

// Written without an undo action: undoing other edits must not clear Modified behind it.
void TQuendalModel::SetComment(const TLines& lines) {
    // An unchanged comment leaves Modified as it was.
    if (lines == Comment)
        return;
    Comment = lines;
    SetModified(true);
    SetModifiedBeyondUndo();
}

// ---------------------------------------------------------------------------------------------

void TQuendalModel::SendEngineOptions() {
    MoltraneSetOptions(Engine, SimulatorOptionWord());
    // Both pending flags are cleared because their values have just been sent.
    SimOptionsChanged = false;
    MoltraneSetInitialPortState(Engine, SimulatorIoState.InitialPortLevels);
    SimulatorIoState.InitialPortsPending = false;
}

bool TQuendalModel::PrepareTables() {
    // Stops at the first table that fails, leaving the remaining tables unread.
    for (const auto& table : Tables) {
        if (!table->LoadExternal())
            return false;
    }
    return true;
}

bool TQuendalModel::LoadTablesIntoEngine() {
    // The compile reads the board's lines and firmware from the options.
    SendEngineOptions();
    // The options go first; then the tables load in project order, stopping at the first refusal.
    for (const auto& table : Tables) {
        if (!table->LoadIntoEngine(Engine))
            return false;
    }
    return true;
}

void TQuendalModel::ReleaseTableData() {
    for (const auto& table : Tables)
        table->FreeExternal();
}

bool TQuendalModel::GetTableData(const TConversionTable* table, TLines& lines) {
    // Only a table owned by this model is accepted; any other pointer gets an error naming the
    // method.
    if (std::none_of(Tables.begin(), Tables.end(),
                     [table](const auto& own) { return own.get() == table; })) {
        ShowError(QStringLiteral("GetTableData..."));
        return false;
    }
    table->GetLines(lines);
    return true;
}

bool TQuendalModel::SetTableData(TConversionTable* table, const TLines& lines) {
    if (std::none_of(Tables.begin(), Tables.end(),
                     [table](const auto& own) { return own.get() == table; })) {
        ShowError(QStringLiteral("SetTableData..."));
        return false;
    }
    // A refused set of lines leaves Modified untouched.
    if (!table->SetLines(&lines))
        return false;
    SetModified(true);
    SetModifiedBeyondUndo();
    return true;
}

bool TQuendalModel::CanCompile() const {
    // Compiling needs at least one cell that holds blocks. No cells, or only empty cells, gives
    // false.
    if (IsSimulating())
        return false;
    return std::any_of(Cells.begin(), Cells.end(),
                       [](const auto& cell) { return cell->Count() > 0; });
}

// ---------------------------------------------------------------------------------------------

bool TQuendalModel::DoSave(const QString& fileName, std::string& data) {
    // An empty name gives false and leaves data untouched.
    if (fileName.isEmpty())
        return false;
    // The header: signature, version, the table-name counter and a blank line. ReadProject treats
    // the counter line as optional.
    TLines lines = {Signature, "Version=1.0", std::to_string(TableNameCounter), ""};
    // The comment section is written only when there is a comment. Every section is followed by a
    // blank line.
    if (!Comment.empty()) {
        lines.push_back(CommentStart);
        for (const std::string& line : Comment)
            lines.push_back(CommentLineOut(line));
        lines.push_back(CommentEnd);
        lines.push_back("");
    }
    // Tables come before cells. Reading numbers tables by the order they appear in the file.
    for (const auto& table : Tables) {
        lines.push_back(TableStart);
        table->SaveToLines(&lines);
        lines.push_back(TableEnd);
        lines.push_back("");
    }
    for (const auto& cell : Cells) {
        lines.push_back(CellStart);
        cell->SaveToLines(true, lines);
        lines.push_back(CellEnd);
        lines.push_back("");
    }
    data = JoinLines(lines);
    return true;
}

bool TQuendalModel::DoLoad(const QString& fileName) {
    // The file name is set before reading; ReadProject clears it again when the signature is
    // wrong.
    SetFileName(fileName);
    std::string data;
    if (const int error =
            platform::ReadWholeFile(QFile::encodeName(fileName).toStdString(), data)) {
        // A missing file, a path that is not a file, and other read errors each get their own
        // message.
        if (error == ENOENT)
            ShowError(QStringLiteral("Datei %1 nicht gefunden").arg(fileName));
        else if (error == platform::NotAFileError)
            ShowError(FileErrorText(fileName, error));
        else
            ShowError(QStringLiteral("Die Datei %1 kann nicht gelesen werden:\r%2")
                          .arg(fileName, SystemErrorReason(error)));
        return false;
    }
    try {
        size_t loneCr = 0;
        TLines lines = SplitLines(data, &loneCr);
        // The whole file text is released before parsing, so it and its lines are not held in
        // memory together.
        data = std::string();
        return ReadProject(fileName, lines, loneCr);
    } catch (const std::bad_alloc&) {
        ShowError(QStringLiteral("Zu wenig Speicher beim Lesen von %1!").arg(fileName));
        return false;
    }
}

std::string TQuendalModel::FreshTableName(const std::unordered_set<std::string>& taken) {
    // Each number once at most: a file may name them all.
    std::string name;
    // The counter is 16 bits wide, so 65536 tries cover each value once. If every name is taken,
    // the last name tried is returned.
    for (int tried = 0; tried <= 0xFFFF; ++tried) {
        name = "Tabelle " + std::to_string(TableNameCounter++);
        if (!taken.count(name))
            break;
    }
    return name;
}

void TQuendalModel::TDamagedTables::Tell() {
    // Repairs take precedence: one message lists every damaged table. Without repairs, a missing
    // end marker alone gives the missing-marker warning.
    if (Repaired)
        ShowWarning(QString::fromUtf8("Besch\xC3\xA4"
                                      "digte Tabellen in %1 wurden mit allen Zeilen gelesen:\r%2")
                        .arg(Place, Named.join(QLatin1Char('\r'))));
    else if (Unended)
        ShowWarning(MissingMarker(TableEnd, Place));
    // Resets itself, so a second Tell without new damage shows nothing.
    Named.clear();
    Unended = Repaired = false;
}

std::unique_ptr<TConversionTable>
TQuendalModel::ReadTable(TSection section, const std::unordered_set<std::string>& taken,
                         TDamagedTables& damaged) {
    TLines& lines = section.Lines;
    QStringList lacks;
    // A table without a name line keeps its lines under a generated name, for example
    // "Name=Tabelle 4", inserted as its first line.
    if (lines.empty() || !lines[0].starts_with("Name=")) {
        lines.insert(lines.begin(), "Name=" + FreshTableName(taken));
        lacks << QStringLiteral("ohne Namen");
    }
    if (!section.Ended)
        lacks << QStringLiteral("ohne ") + QLatin1String(TableEnd);
    // A copy of the name line is passed over, as a copy of a line in a block is.
    while (IsRepeatedLine(lines, 1)) {
        AddOnce(section.Stray, lines[1]);
        lines.erase(lines.begin() + 1);
    }
    for (const std::string& stray : section.Stray)
        lacks << QString::fromUtf8("\xC3\xBC"
                                   "berz\xC3\xA4hliges %1 \xC3\xBC"
                                   "bergangen")
                     .arg(MessageQuote(stray));
    if (!lacks.isEmpty()) {
        damaged.Named << QStringLiteral("%1 (%2)").arg(MessageQuote(lines[0].substr(5)),
                                                       lacks.join(QStringLiteral(", ")));
        damaged.Unended = damaged.Unended || !section.Ended;
        // Repaired holds when anything besides the missing end was found. Example: only unended
        // gives 1 > 1, false, so only Unended is set; unnamed and unended gives 2 > 1, so the
        // table is listed as repaired.
        damaged.Repaired = damaged.Repaired || lacks.size() > (section.Ended ? 0 : 1);
    }
    try {
        // A table that cannot be built is reported and gives null, which AddReadTable ignores.
        return TConversionTable::CreateFromLines(lines);
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
        return nullptr;
    }
}

void TQuendalModel::AddReadTable(std::unique_ptr<TConversionTable> table, TNameSet& names) {
    if (!table)
        return;
    names.Add(table->Name);
    // Numbered by its position in the list, which IndexOfTable relies on.
    table->Number = uint16_t(Tables.size() + 1);
    Tables.push_back(std::move(table));
}

bool TQuendalModel::ReadProject(const QString& fileName, const TLines& lines, size_t loneCr) {
    // The match must be exact. The file name is cleared so the model is not tied to a file it
    // could not read.
    if (lines.empty() || lines[0] != Signature) {
        ShowError(QStringLiteral("%1 ist keine g\xFCltige Projektdatei!").arg(fileName));
        SetFileName(QString());
        return false;
    }
    // "Version=1.0"; the text up to the equals sign may be missing.
    {
        // Example: "Version=1.0" and "1.0" both give major 1 and minor 0 and are accepted.
        // "Version=1.1", a line without a dot, or no second line at all is refused.
        const std::string line = lines.size() > 1 ? lines[1] : std::string();
        const size_t equals = line.find('=');
        const std::string rest = equals == std::string::npos ? line : line.substr(equals + 1);
        const size_t dot = rest.find('.');
        int major = 0, minor = 0;
        if (dot == std::string::npos || !ParseInt(rest.substr(0, dot), major) ||
            !ParseInt(rest.substr(dot + 1), minor) || major != 1 || minor != 0) {
            ShowError(QStringLiteral("%1 hat eine falsche Versionsnummer!").arg(fileName));
            return false;
        }
    }
    // What the file holds is told once it is read; a refused file tells only why.
    QStringList notes;
    // loneCr is the number of the first line ended by a lone CR; 0 means none.
    if (loneCr)
        notes << QStringLiteral("In %1 endet Zeile %2 mit einem einzelnen CR; es wurde als "
                                "Zeilenende gelesen!")
                     .arg(fileName)
                     .arg(loneCr);
    TReadReport report;
    TDamagedTables damaged(fileName);
    // A refusal drops the collected cell messages, so the user sees only the reason for the
    // refusal.
    const auto refuse = [&](const QString& text) {
        report.Drop();
        ShowError(text);
        return false;
    };

    size_t index = 2;
    // Older files have no counter line.
    int counter = 0;
    // In newer files the third line is the counter. Example: "7" sets the counter to 7 and moves
    // on; an older file's blank line leaves the counter at 1.
    if (index < lines.size() && ParseInt(lines[index], counter)) {
        TableNameCounter = uint16_t(counter);
        ++index;
    } else {
        TableNameCounter = 1;
    }
    while (index < lines.size() && lines[index].empty())
        ++index;
    // The comment section is optional. Its lines are unescaped as they are read; a section without
    // an end keeps what it holds and adds a warning.
    if (index < lines.size() && Contains(lines[index], CommentStart)) {
        ++index;
        bool ended = false;
        const size_t stop = CommentStop(lines, index, ended);
        for (; index < stop; ++index)
            Comment.push_back(UnescapeTextLine(lines[index]));
        if (ended)
            ++index;
        else
            notes << MissingMarker(CommentEnd, fileName);
    }

    // Numbers already named by the file or held by existing cells are marked taken, so a duplicate
    // cell never takes a number a later cell of the file claims.
    std::vector<bool> taken = CellNumbersOfText(lines);
    for (const auto& cell : Cells)
        taken[cell->CellNumber] = true;
    // Table names appearing anywhere in the file are reserved, so a generated name never collides
    // with a table read later.
    const std::unordered_set<std::string> tableNames = TableNamesOfText(lines);
    TNameSet names = UsedNames();
    for (;;) {
        while (index < lines.size() && lines[index].empty())
            ++index;
        // The last line is not read: a mark left by old editors, or a section cut off behind
        // its start.
        if (index + 1 >= lines.size())
            break;
        const std::string& line = lines[index++];
        if (line == TableStart) {
            TSection section = TakeSection(lines, index, TSectionKind::Table);
            // A table section with no lines creates no table.
            if (!section.Lines.empty())
                AddReadTable(ReadTable(std::move(section), tableNames, damaged), names);
            continue;
        }
        // Any line other than a table or cell start between sections refuses the whole file.
        if (line != CellStart)
            return refuse(QStringLiteral("Falscher Zellenbeginn in %1:\r%2")
                              .arg(fileName, MessageQuote(line)));
        // Copies of the start marker are passed over.
        const bool copied = IsRepeatedLine(lines, index);
        while (IsRepeatedLine(lines, index))
            ++index;
        // A start without lines creates nothing; a number line cut off by the end is none.
        if (index >= lines.size())
            break;
        int number = 0;
        // The line after the start must be a valid cell number, otherwise the file is refused.
        if (!ReadCellNumber(lines[index], number))
            return refuse(QStringLiteral("Falsche Zellen-ID in %1!").arg(fileName));
        TSection section = TakeSection(lines, index, TSectionKind::Cell);
        if (copied)
            AddOnce(section.Stray, CellStart);
        const int given = ReadCellSection(section, taken, tableNames, damaged, names);
        // A cell that stood in it follows it.
        for (TLines& inner : section.Cells) {
            TSection cell;
            cell.Lines = std::move(inner);
            cell.Ended = true;
            const int innerGiven = ReadCellSection(cell, taken, tableNames, damaged, names);
            if (given > 0 && innerGiven > 0)
                TReadReport::Cell(given,
                                  QString::fromUtf8("Die Programmzelle %1 stand in Zelle "
                                                    "%2 und wurde dahinter gelesen!")
                                      .arg(innerGiven)
                                      .arg(given),
                                  false);
        }
    }
    // Messages appear in a fixed order: lone CR and comment notes, then the per-cell report, then
    // the damaged tables.
    for (const QString& note : notes)
        ShowWarning(note);
    report.Tell();
    damaged.Tell();
    return true;
}

int TQuendalModel::ReadCellSection(TSection& section, std::vector<bool>& taken,
                                   const std::unordered_set<std::string>& tableNames,
                                   TDamagedTables& damaged, TNameSet& names) {
    int number = 0;
    // A section without a valid number line creates nothing and returns 0.
    if (section.Lines.empty() || !ReadCellNumber(section.Lines[0], number))
        return 0;
    // Two cells of one number would be one to every operation by number: the second takes a
    // number that no cell of the file names.
    int given = number;
    // A duplicate number takes the lowest free number from 1 upward. Example: with 1 to 3 taken,
    // the cell becomes 4. Past MaxCellNumber the cell is dropped with a message.
    if (FindCell(number)) {
        given = int(std::find(taken.begin() + 1, taken.end(), false) - taken.begin());
        if (given > MaxCellNumber) {
            ShowCellNotInserted();
            return 0;
        }
        // The number is marked at once, so the next duplicate gets the one after it.
        taken[size_t(given)] = true;
    }
    if (!section.Ended)
        TReadReport::Cell(given, QStringLiteral("Fehlendes #CELL_END in Zelle %1!").arg(given),
                          false);
    ShowStrayLines(section.Stray, given);
    // Tables found inside a cell become project tables, each reported under the cell's given
    // number.
    for (TLines& tableLines : section.Tables) {
        TSection table;
        table.Lines = std::move(tableLines);
        table.Ended = true;
        const QString name = !table.Lines.empty() && table.Lines[0].starts_with("Name=")
                                 ? MessageQuote(table.Lines[0].substr(5))
                                 : QString();
        AddReadTable(ReadTable(std::move(table), tableNames, damaged), names);
        TReadReport::Cell(given,
                          QString::fromUtf8("Die Tabelle %1 stand in Zelle %2 und wurde "
                                            "als Tabelle des Projekts gelesen!")
                              .arg(name)
                              .arg(given),
                          false);
    }
    // A section of the number line alone creates nothing.
    if (section.Lines.size() <= 1)
        return 0;
    std::string renamed;
    // The cell is appended at the end of the list, read under the file's number and moved to the
    // given one.
    ReadCellAt(CellCount(), number, given, section.Lines, &renamed, &names);
    // A report is made only when the number or the name changed.
    if (given != number || !renamed.empty())
        TReadReport::Cell(given, CellMovedText(number, given, renamed), false);
    return given;
}

bool TQuendalModel::ReadCellAt(int index, int number, int given, const TLines& lines,
                               std::string* renamed, TNameSet* used) {
    // The report gathers this cell's messages under the number it ends up with.
    TReadReport report{uint16_t(given)};
    TBlockList* cell = CreateCellAt(index, given);
    // Null when the number is in use or the engine refuses the page; the read is then reported as
    // failed.
    if (!cell) {
        ShowCellReadError(number);
        report.Tell();
        return false;
    }
    bool read = false;
    bool pushed = false;
    try {
        // Read under its own number, so that blocks of other cells are told apart as ever;
        // the messages name the number it ends up in.
        cell->CellNumber = uint16_t(number);
        read = cell->LoadFromLines(true, lines, 0, given);
    } catch (const std::exception&) {
        // An exception counts as a failed read; the cell stays with whatever was loaded.
        read = false;
    }
    // The move comes after the read, because reading needs the file's own number.
    MoveCellIntoNumber(*cell, given);
    // A name that another cell or a table bears gives way: a jump would not find this cell.
    const TNameSet others = used ? TNameSet() : UsedNames(cell);
    const TNameSet& taken = used ? *used : others;
    if (taken.Has(cell->Name)) {
        cell->Name = FreeCellName(*cell, taken);
        if (renamed)
            *renamed = cell->Name;
    }
    // The caller's set takes the final name, so later cells of the same file avoid it.
    if (used)
        used->Add(cell->Name);
    try {
        // Pushed also after a failure: the engine holds the page name and what was read.
        pushed = cell->PushToEngine();
    } catch (const std::exception&) {
        pushed = false;
    }
    // Either failure is reported, but the return value reflects only the read.
    if (!(read && pushed))
        ShowCellReadError(number);
    report.Tell();
    return read;
}

QString TQuendalModel::CellMovedText(int number, int given, const std::string& renamed) {
    // When the number is unchanged, only the name can have moved, so this message covers only the
    // renaming.
    if (given == number)
        return QString::fromUtf8("Der Name der Programmzelle %1 ist schon vergeben; sie "
                                 "erh\xC3\xA4lt den Namen \"%2\".")
            .arg(number)
            .arg(MessageQuote(renamed));
    QString text =
        QString::fromUtf8("Programmzelle %1 ist doppelt vorhanden und erh\xC3\xA4lt die Nummer %2")
            .arg(number)
            .arg(given);
    // The new name is added only when the cell was renamed as well as renumbered.
    if (!renamed.empty())
        text += QStringLiteral(" und den Namen \"%1\"").arg(MessageQuote(renamed));
    return text + QLatin1Char('.');
}

// ---------------------------------------------------------------------------------------------

void TQuendalModel::SaveDesktop(TDesktopWriter& writer) {
    writer.WriteFileName(FileName());
    // For an untitled project, only the empty name is written. LoadDesktop stops at that name, so
    // nothing else may follow.
    if (FileName().isEmpty()) {
        for (int i = ViewCount() - 1; i >= 0; --i) {
            // Closing a view can remove other views too, so the index is checked again on each
            // pass.
            if (i >= ViewCount())
                continue;
            TMDIChildForm* view = GetView(i);
            if (view->inherits("TProgramCellForm") || view->inherits("TTableEditorForm"))
                view->close();
        }
        // Lets the closes just requested be processed before returning.
        QCoreApplication::processEvents();
        return;
    }
    // The breakpoint count and cell numbers come first, then the watch count and name and code
    // pairs; LoadDesktop reads them in the same order.
    writer.WriteInteger(BreakpointCount);
    for (int i = 0; i < BreakpointCount; ++i)
        writer.WriteInteger(Breakpoints[size_t(i)]);
    writer.WriteInteger(WatchCount());
    for (const auto& watch : Watches) {
        writer.WriteString(Ansi(watch->Name));
        writer.WriteInteger(watch->Code);
    }
}

bool TQuendalModel::LoadDesktop(TDesktopReader& reader) {
    const QString name = reader.ReadFileName();
    // An empty name means the saved project was untitled; a new project is started and nothing
    // more is read.
    if (name.isEmpty())
        return InitNew();
    const bool loaded = LoadFromFile(name);
    // The rest is read in any case so that the reader stays in step.
    BreakpointCount = 0;
    const int breakpoints = reader.ReadInteger();
    for (int i = 0; i < breakpoints; ++i) {
        const int cell = reader.ReadInteger();
        // Only numbers 1 to 65535 that are not already present are kept, up to MaxBreakpoints; the
        // rest are still read and dropped.
        if (cell > 0 && cell <= 0xFFFF && !HasBreakpoint(cell) && BreakpointCount < MaxBreakpoints)
            Breakpoints[size_t(BreakpointCount++)] = uint16_t(cell);
    }
    const int watches = reader.ReadInteger();
    for (int i = 0; i < watches; ++i) {
        const QString watchName = reader.ReadString();
        const MapCode code = reader.ReadInteger();
        // A watch is made for each entry read, even when the project failed to load; its value is
        // read from the engine.
        Watches.push_back(
            TWatchEntry::CreateFromDesktop(Engine, code, platform::QStringToAnsi(watchName)));
    }
    return loaded;
}

// ---------------------------------------------------------------------------------------------

std::vector<TPrintPlacement> LayoutPrintPages(const std::vector<QSize>& pictures, QSize page) {
    // Example with page height 1000 and pictures 600 and 300 high: the first goes at Y 0 and y
    // becomes 620. For the second, 620+20+300=940 fits, so it goes at Y 640 with a separator at
    // 630. A third 300 high would need 1280 and starts page 1 at Y 0.
    std::vector<TPrintPlacement> placements;
    int pageIndex = 0;
    int y = 0;
    for (const QSize& picture : pictures) {
        TPrintPlacement placement;
        // A picture larger than the page is cut to the page size.
        placement.Width = std::min(picture.width(), page.width());
        placement.Height = std::min(picture.height(), page.height());
        // The separator and its space count: a picture never runs into the bottom margin.
        if (y > 0 && y + 20 + placement.Height > page.height()) {
            ++pageIndex;
            y = 0;
        }
        if (y > 0) {
            y += 20;
            placement.SeparatorAbove = true;
        }
        placement.Page = pageIndex;
        placement.Y = y;
        y += placement.Height + 20;
        placements.push_back(placement);
    }
    return placements;
}

void TQuendalModel::PrintPages(QPainter& painter, QPagedPaintDevice& device, int cellNumber) {
    std::vector<QImage> pictures;
    // A positive number prints only that cell, or nothing if no cell has it; 0 or less prints
    // every cell.
    if (cellNumber > 0) {
        if (const TBlockList* cell = FindCell(cellNumber))
            pictures.push_back(cell->CreateCellBitmap());
    } else {
        for (const auto& cell : Cells)
            pictures.push_back(cell->CreateCellBitmap());
    }
    if (pictures.empty())
        return;

    const QRect area = PrintArea(device, PrintMargins);
    // Margins that leave no printable area print nothing.
    if (area.isEmpty())
        return;
    const int resolutionX = device.logicalDpiX();
    const int resolutionY = device.logicalDpiY();
    const int left = area.left();
    const int top = area.top();
    const int right = area.left() + area.width();
    const int bottom = area.top() + area.height();
    // The window is sized at screen scale, so bitmaps print at the size they have on screen.
    // Example: 4800 device pixels at 1200 dpi is 4 inches, or 384 units at 96 dpi. Without a
    // screen, 96 dpi is assumed.
    int screenDpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenDpi = int(std::lround(screen->logicalDotsPerInchX()));
    const QSize logical((right - left) * screenDpi / resolutionX,
                        (bottom - top) * screenDpi / resolutionY);
    const auto setMapping = [&] {
        painter.setWindow(0, 0, logical.width(), logical.height());
        painter.setViewport(left, top, right - left, bottom - top);
    };
    setMapping();

    std::vector<QSize> sizes;
    for (const QImage& picture : pictures)
        sizes.push_back(picture.size());
    const std::vector<TPrintPlacement> placements = LayoutPrintPages(sizes, logical);
    int page = 0;
    for (size_t i = 0; i < placements.size(); ++i) {
        const TPrintPlacement& placement = placements[i];
        // A new page starts when the placement's page changes; the same mapping is applied again,
        // as on the first page.
        if (placement.Page != page) {
            device.newPage();
            page = placement.Page;
            setMapping();
        }
        if (placement.SeparatorAbove) {
            painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
            // The separator spans the full page width, 10 units above the picture.
            painter.drawLine(0, placement.Y - 10, logical.width(), placement.Y - 10);
        }
        // The source rectangle is the clamped size, so an oversized picture prints only its
        // top-left part.
        painter.drawImage(QPoint(0, placement.Y), pictures[i],
                          QRect(0, 0, placement.Width, placement.Height));
    }
}

// When this is empty, the standard print dialog is used.
std::function<bool(QPrinter&)> TQuendalModel::PrintDialog;

void TQuendalModel::PrintProgram(int cellNumber) {
    QPrinter printer(QPrinter::HighResolution);
    const bool confirmed = PrintDialog ? PrintDialog(printer) : [&printer] {
        QPrintDialog dialog(&printer, platform::DialogOwner());
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!confirmed)
        return;
    printer.setDocName(cellNumber == 0 ? QStringLiteral("Tavrissel/plus Programm")
                                       : QStringLiteral("Tavrissel/plus Programmzelle"));
    QPainter painter;
    // A printer that cannot be opened gets a message, and nothing is printed.
    if (!painter.begin(&printer)) {
        ShowError(QStringLiteral("Der Drucker kann nicht ge\xF6"
                                 "ffnet werden."));
        return;
    }
    // The wait cursor lasts for the printing. On an exception the painter is ended before
    // rethrowing, so the print job is still closed.
    try {
        platform::WaitCursor wait;
        PrintPages(painter, printer, cellNumber);
    } catch (...) {
        painter.end();
        throw;
    }
    painter.end();
}
