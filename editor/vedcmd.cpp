/*
 * Builds keyboard command tables that map a key, or a two-key sequence, with its modifier masks to
 * a command number, and a processor that keeps a list of such tables and translates keystrokes
 * through the active ones. Three built-in tables are filled from fixed rows, and any table can be
 * written to or read from a text form: a name line, then five numbers per entry. For storage,
 * EncodeTable writes a table named like a built-in one as its differences from a fresh built-in
 * copy, and DecodeTable applies those differences back onto such a copy. TranslateKey keeps
 * sequence state across calls in state_, pendingKey_ and pendingShift_, so the first key of a
 * sequence is swallowed and the second completes it. ReadTableList replaces every table and resets
 * that state.
 */
#include "editor/vedcmd.h"

#include "editor/vedexcept.h"
#include "platform/savefile.h"
#include "platform/system.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace ved {

namespace {

// Compares two names letter by letter without regard to case, so "grid" finds the "Grid" table.
// The cast to unsigned char keeps bytes above 127 valid for std::tolower. Names of different
// length never match.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A single-key binding. Key2 and Shift2 stay zero, which TranslateKey reads as "no second key", so
// the command fires on this key alone.
TVedCmdRec Bind(uint8_t key, uint8_t shift, uint16_t command) {
    return TVedCmdRec{key, shift, 0, 0, command};
}

// A two-key binding whose first key always needs Ctrl alone. The second key carries ssAnyCtrl,
// which TranslateKey accepts with no modifier or with Ctrl alone, so Sequence('Q', 'S', ccHome)
// answers both Ctrl+Q S and Ctrl+Q Ctrl+S.
TVedCmdRec Sequence(uint8_t key1, uint8_t key2, uint16_t command) {
    return TVedCmdRec{key1, ssCtrl, key2, ssAnyCtrl, command};
}

constexpr uint8_t CtrlShift = ssCtrl | ssShift;

// Adds the rows in array order, with N the array length deduced from the reference. Order counts:
// Find and TranslateKey stop at the first entry for a key, and EncodeTable compares against a
// table built in this same order.
template <size_t N> void AddRows(TVedCommandTable& t, const TVedCmdRec (&rows)[N]) {
    for (const auto& r : rows)
        t.Add(r);
}

// The fourteen selection-extending rows that "Default" and "Grid" share, in their order.
void AddExtendRows(TVedCommandTable& t) {
    const TVedCmdRec rows[] = {
        Bind(vkLeft, ssShift, ccExtendLeft),      Bind(vkRight, ssShift, ccExtendRight),
        Bind(vkHome, ssShift, ccExtendHome),      Bind(vkEnd, ssShift, ccExtendEnd),
        Bind(vkLeft, CtrlShift, ccExtWordLeft),   Bind(vkRight, CtrlShift, ccExtWordRight),
        Bind(vkPrior, ssShift, ccExtendPgUp),     Bind(vkNext, ssShift, ccExtendPgDn),
        Bind(vkUp, ssShift, ccExtendUp),          Bind(vkDown, ssShift, ccExtendDown),
        Bind(vkHome, CtrlShift, ccExtFirstPage),  Bind(vkEnd, CtrlShift, ccExtLastPage),
        Bind(vkPrior, CtrlShift, ccExtTopOfPage), Bind(vkNext, CtrlShift, ccExtBotOfPage),
    };
    AddRows(t, rows);
}

// The active default table: plain and Ctrl cursor keys and editing keys, then the shared extending
// rows, then the rest, then Ctrl+digit to go to a marker and Ctrl+Shift+digit to set one.
// Backspace is bound both plain and with Shift, and Tab both plain and with Ctrl, so either stroke
// gives the same command.
void FillDefault(TVedCommandTable& t) {
    const TVedCmdRec rows[] = {
        Bind(vkLeft, 0, ccLeft),
        Bind(vkRight, 0, ccRight),
        Bind(vkLeft, ssCtrl, ccWordLeft),
        Bind(vkRight, ssCtrl, ccWordRight),
        Bind(vkHome, 0, ccHome),
        Bind(vkEnd, 0, ccEnd),
        Bind(vkDelete, 0, ccDel),
        Bind(vkBack, 0, ccBack),
        Bind(vkBack, ssShift, ccBack),
        Bind(vkPrior, ssCtrl, ccTopOfPage),
        Bind(vkNext, ssCtrl, ccBotOfPage),
        Bind(vkInsert, 0, ccIns),
        Bind('Z', ssCtrl, ccUndo),
        Bind(vkBack, ssAlt, ccRestore),
        Bind(vkUp, 0, ccUp),
        Bind(vkDown, 0, ccDown),
        Bind(vkReturn, ssCtrl, ccNewLine),
    };
    const TVedCmdRec rest[] = {
        Bind(vkDelete, ssShift, ccCut),
        Bind('X', ssCtrl, ccCut),
        Bind(vkInsert, ssCtrl, ccCopy),
        Bind('C', ssCtrl, ccCopy),
        Bind(vkInsert, ssShift, ccPaste),
        Bind('V', ssCtrl, ccPaste),
        Bind(vkPrior, 0, ccPrevPage),
        Bind(vkNext, 0, ccNextPage),
        Bind(vkHome, ssCtrl, ccFirstPage),
        Bind(vkEnd, ssCtrl, ccLastPage),
        Bind(vkTab, 0, ccTab),
        Bind(vkTab, ssCtrl, ccTab),
        Bind('Z', CtrlShift, ccRedo),
    };
    AddRows(t, rows);
    AddExtendRows(t);
    AddRows(t, rest);
    // Each digit key i binds to the marker command offset by i: for i = 3 the key is '3' and the
    // command is ccGotoMarker0 + 3. DispatchCommand takes the marker number from the key's
    // character, so the digit and the offset must agree.
    for (int i = 0; i < 10; ++i)
        t.Add(
            Bind(static_cast<uint8_t>('0' + i), ssCtrl, static_cast<uint16_t>(ccGotoMarker0 + i)));
    for (int i = 0; i < 10; ++i)
        t.Add(Bind(static_cast<uint8_t>('0' + i), CtrlShift,
                   static_cast<uint16_t>(ccSetMarker0 + i)));
}

// Ctrl-letter bindings, with Ctrl+Q and Ctrl+K as the first keys of sequences. Markers are reached
// with Ctrl+Q and a digit to jump and Ctrl+K and a digit to set. MakeBuiltInTable creates this
// table inactive.
void FillWordStar(TVedCommandTable& t) {
    const TVedCmdRec rows[] = {
        Bind('S', ssCtrl, ccLeft),     Bind('D', ssCtrl, ccRight),
        Bind('E', ssCtrl, ccUp),       Bind('X', ssCtrl, ccDown),
        Bind('R', ssCtrl, ccPrevPage), Bind('C', ssCtrl, ccNextPage),
        Bind('W', ssCtrl, ccScrollUp), Bind('Z', ssCtrl, ccScrollDown),
        Bind('A', ssCtrl, ccWordLeft), Bind('F', ssCtrl, ccWordRight),
        Sequence('Q', 'S', ccHome),    Bind('G', ssCtrl, ccDel),
        Bind('H', ssCtrl, ccBack),     Bind('Y', ssCtrl, ccDelLine),
        Sequence('Q', 'Y', ccDelEol),  Bind('V', ssCtrl, ccIns),
        Bind('T', ssCtrl, ccDelWord),  Bind('P', ssCtrl, ccCtrlChar),
        Sequence('Q', 'L', ccRestore), Sequence('Q', 'D', ccEnd),
    };
    AddRows(t, rows);
    for (int i = 0; i < 10; ++i)
        t.Add(
            Sequence('Q', static_cast<uint8_t>('0' + i), static_cast<uint16_t>(ccGotoMarker0 + i)));
    for (int i = 0; i < 10; ++i)
        t.Add(
            Sequence('K', static_cast<uint8_t>('0' + i), static_cast<uint16_t>(ccSetMarker0 + i)));
}

// Cell-oriented bindings: Ctrl+Left and Ctrl+Right move a page sideways, Ctrl+Up and Ctrl+Down go
// to the top-left and bottom-right cells, F2 edits the table, and Ctrl+Z restores rather than
// undoes. Like WordStar, this table starts inactive.
void FillGrid(TVedCommandTable& t) {
    const TVedCmdRec rows[] = {
        Bind(vkLeft, 0, ccLeft),
        Bind(vkRight, 0, ccRight),
        Bind(vkLeft, ssCtrl, ccPageLeft),
        Bind(vkRight, ssCtrl, ccPageRight),
        Bind(vkHome, 0, ccHome),
        Bind(vkEnd, 0, ccEnd),
        Bind(vkDelete, 0, ccDel),
        Bind(vkBack, 0, ccBack),
        Bind(vkNext, ssCtrl, ccBotOfPage),
        Bind(vkPrior, ssCtrl, ccTopOfPage),
        Bind(vkInsert, 0, ccIns),
        Bind('Z', ssCtrl, ccRestore),
        Bind(vkUp, 0, ccUp),
        Bind(vkDown, 0, ccDown),
        Bind(vkUp, ssCtrl, ccTopLeftCell),
        Bind(vkF2, 0, ccTableEdit),
    };
    const TVedCmdRec rest[] = {
        Bind('X', ssCtrl, ccCut),        Bind('C', ssCtrl, ccCopy),
        Bind('V', ssCtrl, ccPaste),      Bind(vkPrior, 0, ccPrevPage),
        Bind(vkNext, 0, ccNextPage),     Bind(vkHome, ssCtrl, ccFirstPage),
        Bind(vkEnd, ssCtrl, ccLastPage), Bind(vkDown, ssCtrl, ccBotRightCell),
    };
    AddRows(t, rows);
    AddExtendRows(t);
    AddRows(t, rest);
}

// Keys that only change modifiers. TranslateKey lets them pass without touching a pending
// sequence, so pressing Ctrl between the two keys of a sequence does not cancel it.
bool IsModifierKey(uint8_t key) {
    return key == vkShift || key == vkControl || key == vkMenu || key == vkCapital ||
           key == vkNumLock || key == vkScroll;
}

} // namespace

// Unpacks a 32-bit key code byte by byte, lowest byte first: 0x04030201 gives Key1 1, Shift1 2,
// Key2 3 and Shift2 4. DecodeTable uses it on the key codes that EncodeTable took from KeyCode().
TVedCmdRec TVedCmdRec::FromKeyCode(uint32_t code, uint16_t command) {
    return TVedCmdRec{static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8),
                      static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 24), command};
}

// ---------------------------------------------------------------------------------------------
// TVedCommandTable

TVedCommandTable::TVedCommandTable() : name_(VedString(STableUnknown)) {}

TVedCommandTable::TVedCommandTable(std::string name, bool active)
    : name_(std::move(name)), active_(active) {}

// Appends without looking for an existing entry with the same key, and returns the new index.
// AddCommand is the path that refuses duplicates.
int TVedCommandTable::Add(const TVedCmdRec& entry) {
    entries_.push_back(entry);
    return Count() - 1;
}

// A linear search that returns the index of the first entry SameKey accepts, or -1. When keys
// repeat, only the earliest entry is ever found.
int TVedCommandTable::Find(const TVedCmdRec& key) const {
    for (int i = 0; i < Count(); ++i)
        if (entries_[static_cast<size_t>(i)].SameKey(key))
            return i;
    return -1;
}

// at() throws std::out_of_range for a bad index. A negative index becomes a huge size_t and is
// caught the same way.
const TVedCmdRec& TVedCommandTable::Get(int index) const {
    return entries_.at(static_cast<size_t>(index));
}

void TVedCommandTable::Replace(int index, const TVedCmdRec& entry) {
    entries_.at(static_cast<size_t>(index)) = entry;
}

// The explicit check matters because erase with an iterator outside the vector is undefined
// behaviour rather than an exception.
void TVedCommandTable::Delete(int index) {
    if (index < 0 || index >= Count())
        throw std::out_of_range("command table entry index out of range");
    entries_.erase(entries_.begin() + index);
}

// Writes the name line, then one line per entry with its fields right-aligned in widths 4, 4, 4, 4
// and 6, each line ending in CR LF. Key1 37 with zeros elsewhere and Command 5 gives "  37   0   0
// 0     5". The widest line, with three-digit bytes and a five-digit command, fits the 64-byte
// buffer.
std::string TVedCommandTable::SaveToText() const {
    std::string out = name_ + "\r\n";
    char line[64];
    for (const auto& e : entries_) {
        std::snprintf(line, sizeof line, "%4u%4u%4u%4u%6u\r\n", e.Key1, e.Shift1, e.Key2, e.Shift2,
                      e.Command);
        out += line;
    }
    return out;
}

void TVedCommandTable::LoadFromText(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::string name;
    std::vector<TVedCmdRec> entries;
    bool first = true;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Dropping a trailing CR lets both CR LF and LF texts parse, including what SaveToText
        // writes.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            name = line;
            first = false;
            continue;
        }
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::istringstream fields(line);
        // Reading into long lets negative or oversized values be caught below instead of wrapping
        // in the narrowing casts. The extra read after the fifth number rejects trailing tokens,
        // as in "1 2 3 4 5 6".
        long v[5];
        for (long& x : v)
            if (!(fields >> x))
                throw std::runtime_error("command table line " + std::to_string(number) +
                                         ": five numbers expected");
        std::string rest;
        if (fields >> rest)
            throw std::runtime_error("command table line " + std::to_string(number) +
                                     ": five numbers expected");
        // Key and shift bytes must lie in 0..255 and the command in 0..65535. A value such as 256
        // or -1 stops the whole load.
        for (int i = 0; i < 4; ++i)
            if (v[i] < 0 || v[i] > 255)
                throw std::runtime_error("command table line " + std::to_string(number) +
                                         ": key byte out of range");
        if (v[4] < 0 || v[4] > 65535)
            throw std::runtime_error("command table line " + std::to_string(number) +
                                     ": command out of range");
        entries.push_back(TVedCmdRec{static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                                     static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[3]),
                                     static_cast<uint16_t>(v[4])});
    }
    // first stays true only when the text has no line at all. A text with a name line and nothing
    // more loads as an empty table.
    if (first)
        throw std::runtime_error("command table file is empty");
    name_ = name;
    entries_ = std::move(entries);
}

void TVedCommandTable::LoadFromFile(const std::string& fileName) {
    // Only a file is read, and never waited for (a named pipe, a device).
    std::string text;
    // A nonzero result from ReadWholeFile becomes a std::system_error in the generic category that
    // names the file.
    if (const int error = platform::ReadWholeFile(fileName, text))
        throw std::system_error(error, std::generic_category(), fileName);
    LoadFromText(text);
}

void TVedCommandTable::SaveToFile(const std::string& fileName) const {
    // A SaveFailure that tests true is thrown as ESaveError. The file receives the CR LF text that
    // SaveToText builds.
    if (const platform::SaveFailure failure = platform::SaveWholeFile(fileName, SaveToText()))
        throw platform::ESaveError(failure);
}

// ---------------------------------------------------------------------------------------------
// Built-in tables and the difference codec

bool IsBuiltInTableName(const std::string& name) {
    // Uses the same case-insensitive comparison as MakeBuiltInTable and EncodeTable.
    return SameName(name, VedString(STableDefault)) || SameName(name, VedString(STableWordStar)) ||
           SameName(name, VedString(STableGrid));
}

// Returns a freshly filled copy for any spelling of the three built-in names, and null for every
// other name. The table takes its canonical name from VedString, not the caller's spelling, and
// only Default starts active.
std::unique_ptr<TVedCommandTable> MakeBuiltInTable(const std::string& name) {
    std::unique_ptr<TVedCommandTable> t;
    if (SameName(name, VedString(STableDefault))) {
        t = std::make_unique<TVedCommandTable>(VedString(STableDefault), true);
        FillDefault(*t);
    } else if (SameName(name, VedString(STableWordStar))) {
        t = std::make_unique<TVedCommandTable>(VedString(STableWordStar), false);
        FillWordStar(*t);
    } else if (SameName(name, VedString(STableGrid))) {
        t = std::make_unique<TVedCommandTable>(VedString(STableGrid), false);
        FillGrid(*t);
    }
    return t;
}

// A table named like a built-in one is stored as its differences from a fresh built-in copy. Each
// built-in key missing from the table becomes a pair with command 0, and each entry whose key is
// new or whose command differs becomes a full pair. So if "Default" has Home rebound to ccEnd and
// Ctrl+Z deleted, the stream holds just those two pairs. Any other table is stored as all its
// entries, in order.
TVedTableStream EncodeTable(const TVedCommandTable& table) {
    TVedTableStream s;
    s.name = table.TableName();
    s.isActive = table.IsActive();
    auto pair = [](const TVedCmdRec& e) {
        return std::make_pair(static_cast<int32_t>(e.KeyCode()), static_cast<int32_t>(e.Command));
    };
    std::unique_ptr<TVedCommandTable> builtIn = MakeBuiltInTable(table.TableName());
    if (!builtIn) {
        for (int i = 0; i < table.Count(); ++i)
            s.pairs.push_back(pair(table.Get(i)));
        return s;
    }
    for (int i = 0; i < builtIn->Count(); ++i)
        if (table.Find(builtIn->Get(i)) < 0)
            s.pairs.emplace_back(static_cast<int32_t>(builtIn->Get(i).KeyCode()), 0);
    for (int i = 0; i < table.Count(); ++i) {
        const TVedCmdRec& e = table.Get(i);
        const int j = builtIn->Find(e);
        if (j < 0 || builtIn->Get(j).Command != e.Command)
            s.pairs.push_back(pair(e));
    }
    return s;
}

// Reverses EncodeTable. For a built-in name it starts from the fresh copy and applies each pair:
// unknown keys are added, found keys are replaced, and found keys whose command is 0 are deleted.
// For other names nothing is looked up, so every pair is appended in order, zero commands
// included. The name and the active flag come from the stream, keeping its spelling.
std::unique_ptr<TVedCommandTable> DecodeTable(const TVedTableStream& s) {
    std::unique_ptr<TVedCommandTable> t = MakeBuiltInTable(s.name);
    const bool differences = t != nullptr;
    if (!t)
        t = std::make_unique<TVedCommandTable>();
    t->SetTableName(s.name);
    t->SetActive(s.isActive);
    for (const auto& [key, command] : s.pairs) {
        const TVedCmdRec e =
            TVedCmdRec::FromKeyCode(static_cast<uint32_t>(key), static_cast<uint16_t>(command));
        const int index = differences ? t->Find(e) : -1;
        if (index < 0)
            t->Add(e);
        else if (e.Command != 0)
            t->Replace(index, e);
        else
            t->Delete(index);
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// TVedCommandProcessor

TVedCommandProcessor::TVedCommandProcessor() {
    // The three built-in tables come first, in this order, and TranslateKey consults tables in
    // list order. Only Default is active.
    for (int id : {STableDefault, STableWordStar, STableGrid})
        tables_.push_back(MakeBuiltInTable(VedString(id)));
}

TVedCommandProcessor::~TVedCommandProcessor() = default;

// Throws ETableNotFound for a bad index. A const processor still hands out a table that can be
// changed.
TVedCommandTable& TVedCommandProcessor::Table(int index) const {
    if (index < 0 || index >= Count())
        throw ETableNotFound();
    return *tables_[static_cast<size_t>(index)];
}

// Returns the first table whose name matches without regard to case, or null. Add keeps names
// unique under the same comparison.
TVedCommandTable* TVedCommandProcessor::GetCommandTable(const std::string& name) const {
    for (const auto& t : tables_)
        if (SameName(t->TableName(), name))
            return t.get();
    return nullptr;
}

bool TVedCommandProcessor::NameTaken(const std::string& name) const {
    return GetCommandTable(name) != nullptr;
}

// Throws ETableNotFound for an unknown table, and EDuplicateCommand when Find already sees an
// entry for the key.
void TVedCommandProcessor::AddCommand(const std::string& tableName, const TVedCmdRec& entry) {
    TVedCommandTable* t = GetCommandTable(tableName);
    if (!t)
        throw ETableNotFound();
    if (t->Find(entry) >= 0)
        throw EDuplicateCommand();
    t->Add(entry);
}

int TVedCommandProcessor::CreateCommandTable(const std::string& name, bool active) {
    return Add(std::make_unique<TVedCommandTable>(name, active));
}

// Keeps table names unique. Trailing digits are cut off to form a stem, and at least one character
// is always kept: "Table12" gives "Table", "42" gives "4". If neither the stem nor the name is
// taken, the name stays as given. Otherwise the first free name among stem1, stem2, ... is used,
// so a second "Default" becomes "Default1". A renamed table no longer matches a built-in name, so
// EncodeTable then stores all its entries.
int TVedCommandProcessor::Add(std::unique_ptr<TVedCommandTable> table) {
    std::string name = table->TableName();
    std::string stem = name;
    while (stem.size() >= 2 && std::isdigit(static_cast<unsigned char>(stem.back())))
        stem.pop_back();
    // A free stem keeps the name as given, digits included, unless that very name is taken.
    if (NameTaken(stem) || NameTaken(name)) {
        for (int n = 1;; ++n) {
            std::string candidate = stem + std::to_string(n);
            if (!NameTaken(candidate)) {
                name = candidate;
                break;
            }
        }
    }
    table->SetTableName(name);
    tables_.push_back(std::move(table));
    return Count() - 1;
}

void TVedCommandProcessor::Remove(int index) {
    if (index < 0 || index >= Count())
        throw ETableNotFound();
    tables_.erase(tables_.begin() + index);
}

void TVedCommandProcessor::Clear() {
    tables_.clear();
}

// The file's first line names the table, and Add may then rename it. If loading throws, no table
// is added.
int TVedCommandProcessor::LoadCommandTable(const std::string& fileName) {
    auto table = std::make_unique<TVedCommandTable>();
    table->LoadFromFile(fileName);
    return Add(std::move(table));
}

// An unknown table name writes no file and reports nothing.
void TVedCommandProcessor::SaveCommandTable(const std::string& tableName,
                                            const std::string& fileName) {
    if (TVedCommandTable* t = GetCommandTable(tableName))
        t->SaveToFile(fileName);
}

void TVedCommandProcessor::ResetState() {
    state_ = 0;
    pendingKey_ = 0;
    pendingShift_ = 0;
}

// A state machine over successive keys. state_ 0 is idle. 1 means the first key of a sequence is
// held in pendingKey_ and pendingShift_. 2 follows ccCtrlChar and lets the next key through as
// ccNotCommand, so it can be typed as it is. Tables are searched in list order and inactive ones
// are skipped. With WordStar active, Ctrl+Q returns ccConsumed and enters state 1, and a following
// S returns ccHome and goes back to idle.
uint16_t TVedCommandProcessor::TranslateKey(uint8_t key, uint8_t shift) {
    if (IsModifierKey(key))
        return state_ == 1 ? ccConsumed : ccNotCommand;
    if (state_ == 2) {
        state_ = 0;
        return ccNotCommand;
    }
    // Only the Shift, Ctrl and Alt bits take part in matching; any other shift bits are dropped.
    const uint8_t mask = shift & (ssShift | ssCtrl | ssAlt);
    const bool sequence = state_ == 1;
    for (const auto& t : tables_) {
        if (!t->IsActive())
            continue;
        for (int i = 0; i < t->Count(); ++i) {
            const TVedCmdRec& e = t->Get(i);
            if (sequence) {
                if (e.Key1 != pendingKey_ || e.Shift1 != pendingShift_ || e.Key2 != key ||
                    !(e.Shift2 == mask || (e.Shift2 == ssAnyCtrl && (mask == 0 || mask == ssCtrl))))
                    continue;
                // An entry with ccNone ends the search in this table only; the next table may
                // still bind the key.
                if (e.Command == ccNone)
                    break; // this table yields nothing: ask the next one
                state_ = e.Command == ccCtrlChar ? 2 : 0;
                return e.Command;
            }
            if (e.Key1 != key || e.Shift1 != mask)
                continue;
            // The first entry for a key decides whether it starts a sequence. With a nonzero Key2
            // the key is held, even if a later entry binds the same key alone.
            if (e.Key2 != 0) {
                pendingKey_ = key;
                pendingShift_ = mask;
                state_ = 1;
                return ccConsumed;
            }
            if (e.Command == ccNone)
                break;
            state_ = e.Command == ccCtrlChar ? 2 : 0;
            return e.Command;
        }
    }
    // Nothing matched, so the state returns to idle. A broken sequence is reported differently
    // from a plain unbound key.
    state_ = 0;
    return sequence ? ccSequenceFail : ccNotCommand;
}

std::vector<TVedTableStream> TVedCommandProcessor::WriteTableList() const {
    std::vector<TVedTableStream> list;
    for (const auto& t : tables_)
        list.push_back(EncodeTable(*t));
    return list;
}

// The sequence state is reset as well, since a held first key would otherwise be matched against
// the new tables. Add may rename tables whose names repeat.
void TVedCommandProcessor::ReadTableList(const std::vector<TVedTableStream>& list) {
    Clear();
    ResetState();
    for (const auto& s : list)
        Add(DecodeTable(s));
}

} // namespace ved
