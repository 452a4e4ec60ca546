/*
 * Splits a project file's lines into table, cell and block sections, damages a copy of those lines
 * at random, and measures what a save of the damaged text lost compared with the text. ReadLayout
 * gives the line spans that TableLines, BlockLines, Damager and Compare all index by. Damager
 * keeps the lines, origin and loneCr vectors of a Damage the same length, so origin maps each
 * damaged line back to a text line or to Damage::Inserted, and it marks the text lines it changed
 * in touched. Compare counts only sections that Damage::Intact finds unharmed, pairs saved cells
 * and tables with damaged ones through Align, and asks Told whether the messages reported each
 * loss or renaming.
 */
#include "bench/model/project_sections.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>

#include "platform/qt/ansi.h"

namespace fuzz {

namespace {

// Whole-line equality: a line with anything before or after the marker is no match.
bool IsOneOf(const std::string& line, std::initializer_list<std::string_view> markers) {
    return std::find(markers.begin(), markers.end(), line) != markers.end();
}

// The section from index on ends at its end marker, or before the next line that starts
// something else; at the last line when neither comes.
size_t EndOf(const TLines& lines, size_t index, std::string_view end,
             std::initializer_list<std::string_view> next) {
    // Starts behind index so the start marker itself is not taken as the next section; for lines
    // "#TABLE_START", "a", "#CELL_START" and index 0 the result is 1.
    for (size_t i = index + 1; i < lines.size(); ++i) {
        if (lines[i] == end)
            return i;
        if (IsOneOf(lines[i], next))
            return i - 1;
    }
    // index is below lines.size(), so lines is not empty here.
    return lines.size() - 1;
}

// Reads the digits between the key and the first comma, or the end of the line when there is no
// comma, since substr clamps the length; "IN01=17,3" with keyLength 5 gives "17". A line shorter
// than the key leaves 0; a failed parse leaves whatever ParseInt leaves.
int NumberBehind(const std::string& line, size_t keyLength) {
    int value = 0;
    if (line.size() >= keyLength)
        ParseInt(std::string_view(line).substr(keyLength, line.find(',') - keyLength), value);
    return value;
}

// A cell number as the reader takes it: the whole rest of the line, 1 to 65534.
int CellNumberOf(const std::string& line) {
    // "ID=12" gives 12; "ID=", "ID=0", "ID=70000" or a line without the prefix give 0, which the
    // rest of the code treats as no number.
    int number = 0;
    if (!line.starts_with("ID=") || line.size() < 4 || !ParseInt(line.substr(3), number) ||
        number < 1 || number > 65534)
        return 0;
    return number;
}

// The writer puts a block's number line behind its alias and its wire lines behind its
// rectangle.
constexpr size_t IdLine = 2, FirstWireLine = 4;

// "IN", any two characters, then '=' at index 4, so the value starts at index 5 where NumberBehind
// and BlockLines read it.
bool IsWireLine(const std::string& line) {
    return line.starts_with("IN") && line.find('=') == 4;
}

bool Contains(const std::string& line, const char* what) {
    return line.find(what) != std::string::npos;
}

// Where the comment that starts at index ends: at its end marker (an escaped line is text), or,
// when the file has none, before the first section.
size_t CommentEnd(const TLines& lines, size_t index) {
    for (size_t i = index + 1; i < lines.size(); ++i) {
        // Contains has found the marker, so the line is not empty and index 0 exists.
        if (Contains(lines[i], "#COMMENT_END") && lines[i][0] != '\x1B')
            return i;
    }
    // Reached only when no line closes the comment.
    for (size_t i = index + 1; i < lines.size(); ++i) {
        if (IsOneOf(lines[i], {"#TABLE_START", "#CELL_START"}))
            return i - 1;
    }
    return lines.size() - 1;
}

// The first line from index on that is one of the markers, or the end.
size_t NextOf(const TLines& lines, size_t index, std::initializer_list<std::string_view> markers) {
    // Returns lines.size() when no marker follows, which callers test as "none".
    while (index < lines.size() && !IsOneOf(lines[index], markers))
        ++index;
    return index;
}

// A table start inside a cell starts a table when its end is the next marker, or when the cell
// has no end; else it is a stray line.
bool StartsTableInCell(const TLines& lines, size_t index) {
    // The next of all four markers decides: a table end first means a real table.
    const size_t next =
        NextOf(lines, index + 1, {"#TABLE_END", "#TABLE_START", "#CELL_END", "#CELL_START"});
    if (next < lines.size() && lines[next] == "#TABLE_END")
        return true;
    // Otherwise the start counts as a table only when the cell has no end ahead, because
    // ReadLayout then lets the table end the cell.
    const size_t stop = NextOf(lines, index + 1, {"#CELL_END", "#CELL_START"});
    return stop >= lines.size() || lines[stop] != "#CELL_END";
}

} // namespace

// cell points into layout.cells and is replaced at the same emplace_back that may move that
// vector's elements, so it never outlives a reallocation; tables grow in their own vector.
Layout ReadLayout(const TLines& lines) {
    Layout layout;
    CellSection* cell = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A comment is recognized only before the first table or cell; its lines are skipped
        // whole.
        if (layout.tables.empty() && layout.cells.empty() && Contains(line, "#COMMENT_START")) {
            i = CommentEnd(lines, i);
        } else if (line == "#TABLE_START") {
            // A stray table start inside a cell is ignored and the cell stays open for further
            // blocks.
            if (cell && !StartsTableInCell(lines, i))
                continue;
            // A cell without its end ends before the table.
            const size_t stop = NextOf(lines, i + 1, {"#CELL_END", "#CELL_START"});
            // A cell that has no end marker is closed by the table, so later blocks are not put
            // into it.
            if (stop >= lines.size() || lines[stop] != "#CELL_END")
                cell = nullptr;
            TableSection& table = layout.tables.emplace_back();
            // The table runs to its end marker or to the line before the next table or cell start.
            table.lines = {i, EndOf(lines, i, "#TABLE_END", {"#TABLE_START", "#CELL_START"})};
            // The name line is optional; the bound keeps it inside the span when the span is the
            // start line alone.
            if (i + 1 <= table.lines.last && lines[i + 1].starts_with("Name=")) {
                table.name = lines[i + 1].substr(5);
                table.named = true;
            }
            // The loop's ++i then resumes behind the table.
            i = table.lines.last;
        } else if (line == "#CELL_START") {
            // The header runs from the start marker up to the line before the first block, cell
            // end, cell start or table start.
            cell = &layout.cells.emplace_back();
            if (i + 1 < lines.size())
                cell->number = CellNumberOf(lines[i + 1]);
            size_t end = i + 1;
            for (; end < lines.size() && !IsOneOf(lines[end], {"#BLOCK_START", "#CELL_END",
                                                               "#CELL_START", "#TABLE_START"});
                 ++end) {
                // Only the first NAME= line counts, and the name stops at the next '=':
                // "NAME=Zelle 3=x" gives "Zelle 3".
                if (!cell->named && lines[end].starts_with("NAME=")) {
                    cell->name = lines[end].substr(5, lines[end].find('=', 5) - 5);
                    cell->named = true;
                }
            }
            cell->header = {i, end - 1};
            // Leaves i on the header's last line so the next loop step looks at the line that
            // ended the header.
            i = end - 1;
        } else if (line == "#CELL_END") {
            cell = nullptr;
        } else if (line == "#BLOCK_START" && cell) {
            BlockSection block;
            block.lines = {i, EndOf(lines, i, "#BLOCK_END",
                                    {"#BLOCK_START", "#CELL_END", "#CELL_START", "#TABLE_START"})};
            // A block cut short may lack the number line; id and local then stay at their
            // defaults.
            if (i + IdLine <= block.lines.last) {
                block.id = NumberBehind(lines[i + IdLine], 3);
                // local keeps the low 16 bits: id 65537 gives local 1.
                block.local = uint16_t(block.id);
            }
            // Wire lines must follow each other from the fifth line on; the first other line, or
            // the span's last line, stops the list.
            for (size_t w = i + FirstWireLine; w < block.lines.last && IsWireLine(lines[w]); ++w)
                block.sources.push_back(uint16_t(NumberBehind(lines[w], 5)));
            i = block.lines.last;
            cell->blocks.push_back(std::move(block));
        }
    }
    return layout;
}

TLines TableLines(const TLines& lines, const Span& span) {
    // A damaged text's section may lack its end marker.
    const bool ended = lines[span.last] == "#TABLE_END" || lines[span.last] == "#BLOCK_END";
    // The block end marker is accepted here as well, since BlockLines uses the same cut.
    const size_t end = span.last + (ended ? 0 : 1);
    return TLines(lines.begin() + std::ptrdiff_t(span.first + 1),
                  lines.begin() + std::ptrdiff_t(std::max(end, span.first + 1)));
}

// Reduces the number line and each wire line's number to its low 16 bits so blocks compare equal
// by their cell-local numbers: "ID=70000" becomes "ID=4464", since 70000 - 65536 = 4464.
TLines BlockLines(const TLines& lines, const Span& span) {
    TLines block = TableLines(lines, span);
    const auto local = [](int id) { return std::to_string(id & 0xFFFF); };
    for (std::string& line : block) {
        if (line.starts_with("ID=")) {
            // Any text behind a comma on the number line is dropped.
            line = "ID=" + local(NumberBehind(line, 3));
        } else if (IsWireLine(line)) {
            // Without a comma, comma is the line's size and the tail after the number is empty.
            const size_t comma = std::min(line.find(','), line.size());
            line = line.substr(0, 5) + local(NumberBehind(line, 5)) + line.substr(comma);
        }
    }
    return block;
}

const char* KindName(Kind kind) {
    // Listed in the order of Kind; the static_assert keeps the count in step with Kind::Count.
    static const char* const names[] = {
        "line deleted",        "line doubled",          "lines swapped", "text cut",
        "number changed",      "marker inserted",       "LF lost",       "section copied",
        "empty line inserted", "#TABLE_START in a cell"};
    static_assert(std::size(names) == size_t(Kind::Count));
    return names[size_t(kind)];
}

// last is inclusive and clamped to the lines there are; a line whose LF was lost ends in CR alone,
// every other line ends in CR LF.
std::string Damage::Text(size_t first, size_t last) const {
    std::string text;
    for (size_t i = first; i <= last && i < lines.size(); ++i)
        text.append(lines[i]).append(loneCr[i] ? "\r" : "\r\n");
    return text;
}

// False when no damage was applied.
bool Damage::OnlyLoneCr() const {
    return !kinds.empty() &&
           std::all_of(kinds.begin(), kinds.end(), [](Kind k) { return k == Kind::LoneCr; });
}

// True when every applied kind is a doubled line, a lost LF or a stray table start in a cell;
// false when none was applied.
bool Damage::KeepsAll() const {
    return !kinds.empty() && std::all_of(kinds.begin(), kinds.end(), [](Kind k) {
        return k == Kind::LoneCr || k == Kind::Doubled || k == Kind::TableStartInCell;
    });
}

// Gives the span's place in the damaged lines, or nothing when any of its text lines was touched
// or its lines no longer follow each other. For span {5, 7} and origin 5, 5, 6, 7 at positions 4
// to 7, the result is {5, 7}.
std::optional<Span> Damage::Intact(const Span& span) const {
    // touched is indexed by text line, so span must lie inside the text.
    if (std::any_of(touched.begin() + std::ptrdiff_t(span.first),
                    touched.begin() + std::ptrdiff_t(span.last + 1), [](bool t) { return t; }))
        return std::nullopt;
    // Line by line from where the first stands, each once or twice; the section's lines lie
    // between the last copy of its start marker and the first copy of its end marker.
    size_t at = size_t(std::find(origin.begin(), origin.end(), span.first) - origin.begin());
    size_t first = at;
    for (size_t line = span.first;; ++line, ++at) {
        // An inserted line (origin Inserted) or a moved line inside the span breaks the run here.
        if (at >= origin.size() || origin[at] != line)
            return std::nullopt;
        // A doubled end marker is not stepped over, so the span ends at its first copy.
        if (line == span.last)
            return Span{first, at};
        if (at + 1 < origin.size() && origin[at + 1] == line)
            ++at;
        // For a doubled start marker, first moves to its second copy.
        if (line == span.first)
            first = at;
    }
}

namespace {

// Applies damages one by one to the copy in d_, keeping origin, touched and loneCr in step with
// the lines; text_ and layout_ describe the undamaged text and are referenced, so they must
// outlive the Damager.
class Damager {
public:
    Damager(const TLines& text, const Layout& layout, std::mt19937& random)
        : text_(text), layout_(layout), random_(random) {
        // origin starts as 0, 1, 2, ...; touched and loneCr start all false.
        d_.lines = text;
        d_.origin.resize(text.size());
        std::iota(d_.origin.begin(), d_.origin.end(), size_t(0));
        d_.touched.resize(text.size());
        d_.loneCr.resize(text.size());
    }

    // Applies a damage of the kind; false when the text has no place for it.
    bool Apply(Kind kind) {
        TLines& lines = d_.lines;
        // Not the signature and version lines: those make a file no project file at all.
        const size_t at = 2 + Pick(lines.size() - 2);
        switch (kind) {
        case Kind::Deleted:
            Tell("deleted", at);
            // Touch comes before Erase, while origin still holds the deleted line's text index.
            Touch(at);
            Erase(at);
            return true;
        case Kind::Doubled:
            Tell("doubled", at);
            // The copy keeps the original's origin and nothing is touched, so Intact can still
            // find the section with the line twice.
            Insert(at, lines[at], d_.origin[at]);
            return true;
        case Kind::Swapped:
            // The last line has no neighbour to swap with.
            if (at + 1 >= lines.size())
                return false;
            Tell("swapped", at);
            Touch(at);
            Touch(at + 1);
            std::swap(lines[at], lines[at + 1]);
            std::swap(d_.origin[at], d_.origin[at + 1]);
            return true;
        case Kind::Cut:
            Tell("cut at", at);
            // Every line from at on is marked touched before it is dropped.
            for (size_t i = at; i < lines.size(); ++i)
                Touch(i);
            lines.resize(at);
            d_.origin.resize(at);
            d_.loneCr.resize(at);
            return true;
        case Kind::Changed:
            return ChangeNumber();
        case Kind::Marker: {
            static const char* const markers[] = {"#TABLE_START",   "#TABLE_END",   "#CELL_START",
                                                  "#CELL_END",      "#BLOCK_START", "#BLOCK_END",
                                                  "#DLLDATA_START", "#DLLDATA_END"};
            const char* marker = markers[Pick(std::size(markers))];
            Tell("inserted before", at, std::string(" ") + marker);
            // An inserted line gets origin Inserted and touches nothing; Intact rejects a section
            // it splits by the gap in origin.
            Insert(at, marker);
            return true;
        }
        case Kind::LoneCr:
            return LoseLf();
        case Kind::Copied:
            return CopySection();
        case Kind::EmptyLine: {
            // Often between a cell's number and its name.
            std::vector<size_t> names;
            // i is the line after a cell's number line, usually its name line; the empty line goes
            // there half the time when such a place exists.
            for (size_t i = 3; i < lines.size(); ++i) {
                if (lines[i - 2] == "#CELL_START" && lines[i - 1].starts_with("ID="))
                    names.push_back(i);
            }
            const size_t where = !names.empty() && Pick(2) ? names[Pick(names.size())] : at;
            Tell("empty line inserted before", where);
            Insert(where, "");
            return true;
        }
        case Kind::TableStartInCell: {
            // Anywhere behind a cell's name line up to its end marker; often between its blocks,
            // where the blocks around it stay intact.
            std::vector<size_t> places, between;
            bool inCell = false;
            // Starting at 2 keeps lines[i - 2] valid.
            for (size_t i = 2; i < lines.size(); ++i) {
                if (lines[i] == "#CELL_START") {
                    inCell = true;
                } else if (inCell && lines[i - 1] != "#CELL_START" &&
                           lines[i - 2] != "#CELL_START") {
                    places.push_back(i);
                    if (lines[i] == "#BLOCK_START" || lines[i] == "#CELL_END")
                        between.push_back(i);
                }
                // Checked after the place test, so a cell's end marker is itself a place.
                if (lines[i] == "#CELL_END")
                    inCell = false;
            }
            if (places.empty())
                return false;
            // Half the time, when there is one, the place is before a block start or cell end,
            // between blocks.
            const std::vector<size_t>& from = !between.empty() && Pick(2) ? between : places;
            const size_t where = from[Pick(from.size())];
            Tell("inserted before", where, " #TABLE_START");
            Insert(where, "#TABLE_START");
            return true;
        }
        default:
            return false;
        }
    }

    // Moves the result out; call it once, after the last Apply.
    Damage Take() { return std::move(d_); }
    // Recorded only for damages that Apply carried out.
    void Done(Kind kind) { d_.kinds.push_back(kind); }
    size_t Size() const { return d_.lines.size(); }

private:
    // n must not be 0.
    size_t Pick(size_t n) { return size_t(random_() % n); }

    void Touch(size_t at) {
        // An inserted line has no text line to mark.
        if (d_.origin[at] != Damage::Inserted)
            d_.touched[d_.origin[at]] = true;
    }
    // Keeps the three per-line vectors the same length; a new line ends in CR LF.
    void Insert(size_t at, const std::string& line, size_t from = Damage::Inserted) {
        d_.lines.insert(d_.lines.begin() + std::ptrdiff_t(at), line);
        d_.origin.insert(d_.origin.begin() + std::ptrdiff_t(at), from);
        d_.loneCr.insert(d_.loneCr.begin() + std::ptrdiff_t(at), false);
    }
    void Erase(size_t at) {
        d_.lines.erase(d_.lines.begin() + std::ptrdiff_t(at));
        d_.origin.erase(d_.origin.begin() + std::ptrdiff_t(at));
        d_.loneCr.erase(d_.loneCr.begin() + std::ptrdiff_t(at));
    }
    void Tell(const char* what, size_t at, const std::string& more = {}) {
        d_.what += std::string(d_.what.empty() ? "" : "; ") + what + " line " +
                   std::to_string(at + 1) + " \"" +
                   (at < d_.lines.size() ? d_.lines[at].substr(0, 40) : std::string()) + "\"" +
                   more;
    }

    // A number field of a line replaced, or given a blank behind it.
    bool ChangeNumber() {
        static const char* const numbers[] = {
            "0", "-1", "65535", "65536", "2147483647", "-2147483648", "1048576", "x", "", nullptr};
        static const QRegularExpression number(QStringLiteral("-?\\d+"));
        std::vector<size_t> places;
        for (size_t i = 2; i < d_.lines.size(); ++i) {
            // Only lines behind the signature and version lines that hold a digit.
            if (d_.lines[i].find_first_of("0123456789") != std::string::npos)
                places.push_back(i);
        }
        if (places.empty())
            return false;
        const size_t at = places[Pick(places.size())];
        // Latin-1 maps each byte to one character and back, so bytes outside ASCII survive the
        // round trip.
        QString line = QString::fromLatin1(d_.lines[at]);
        QList<QRegularExpressionMatch> found;
        for (auto match = number.globalMatch(line); match.hasNext();)
            found.push_back(match.next());
        if (found.isEmpty())
            return false;
        const auto& match = found[qsizetype(Pick(size_t(found.size())))];
        const char* by = numbers[Pick(std::size(numbers))];
        // "ID=12" with "65536" becomes "ID=65536"; with nullptr it becomes "ID=12 ".
        line.replace(match.capturedStart(), match.capturedLength(),
                     by ? QLatin1String(by) : match.captured() + QLatin1Char(' '));
        Tell("changed", at);
        Touch(at);
        d_.lines[at] = line.toLatin1().toStdString();
        return true;
    }

    // A CR LF that becomes a CR; often behind a marker line.
    bool LoseLf() {
        std::vector<size_t> places, markers;
        // The last line has no line break to lose, and a line already ending in CR alone is
        // skipped.
        for (size_t i = 2; i + 1 < d_.lines.size(); ++i) {
            if (d_.loneCr[i])
                continue;
            places.push_back(i);
            if (d_.lines[i].starts_with('#'))
                markers.push_back(i);
        }
        if (places.empty())
            return false;
        // Half the time, when there is one, a marker line is chosen.
        const size_t at = !markers.empty() && Pick(2) ? markers[Pick(markers.size())]
                                                      : places[Pick(places.size())];
        Tell("LF lost behind", at);
        d_.loneCr[at] = true;
        return true;
    }

    // A table or cell of the text copied into a cell between its blocks, into a table between
    // its lines, or between the sections.
    bool CopySection() {
        std::vector<Span> sections;
        // Sections come from the undamaged text, so their spans index text_.
        for (const TableSection& table : layout_.tables)
            sections.push_back(table.lines);
        for (const CellSection& cell : layout_.cells) {
            size_t end = cell.header.last;
            // A cell's span reaches its end marker, or the text's last line when it has none.
            while (end + 1 < text_.size() && text_[end] != "#CELL_END")
                ++end;
            sections.push_back({cell.header.first, end});
        }
        if (sections.empty())
            return false;
        const TLines& lines = d_.lines;
        std::vector<size_t> inCell, inTable, between;
        // Places are read from the damaged lines, since earlier damages may have shifted them.
        const Layout now = ReadLayout(lines);
        for (const TableSection& table : now.tables) {
            // Inside a table, from the line behind its name line on.
            for (size_t i = table.lines.first + 2; i <= table.lines.last; ++i)
                inTable.push_back(i);
        }
        for (size_t i = 2; i < lines.size(); ++i) {
            if (lines[i] == "#BLOCK_START")
                inCell.push_back(i);
            else if (lines[i] == "#TABLE_START" || lines[i] == "#CELL_START")
                between.push_back(i);
        }
        // The end of the text is always a place, so places below is never empty.
        between.push_back(lines.size());
        std::vector<const std::vector<size_t>*> places;
        for (const auto* p : {&inCell, &inTable, &between}) {
            if (!p->empty())
                places.push_back(p);
        }
        const std::vector<size_t>& into = *places[Pick(places.size())];
        const size_t where = into[Pick(into.size())];
        const Span copied = sections[Pick(sections.size())];
        Tell("copied before", where,
             " the section of line " + std::to_string(copied.first + 1) + " " +
                 (&into == &inCell    ? "into a cell"
                  : &into == &inTable ? "into a table"
                                      : "between sections"));
        // Inserting backwards at one place leaves the copy in its order; each copied line gets
        // origin Inserted, so Intact never takes a copy for the section itself.
        for (size_t i = copied.last + 1; i-- > copied.first;)
            Insert(where, text_[i]);
        return true;
    }

    // The undamaged text that CopySection copies from.
    const TLines& text_;
    const Layout& layout_;
    std::mt19937& random_;
    Damage d_;
};

} // namespace

// Applies 1 to 3 damages; a kind with no place in the text is drawn again, up to 50 draws in all,
// and damaging stops once the text is down to 4 lines.
Damage Damaged(const TLines& text, const Layout& layout, std::mt19937& random) {
    Damager damager(text, layout, random);
    const int damages = 1 + int(random() % 3);
    for (int d = 0, tries = 0; d < damages && damager.Size() > 4 && tries < 50; ++tries) {
        const auto kind = Kind(random() % size_t(Kind::Count));
        if (damager.Apply(kind)) {
            damager.Done(kind);
            ++d;
        }
    }
    return damager.Take();
}

// Sorts a reader's message into a refusal kind by comparing it with fixed message texts; None when
// it matches none of them.
Refusal RefusalOf(const QString& message, const QString& file) {
    // The file by its path or by its name alone.
    for (const QString& name : {file, QFileInfo(file).fileName()}) {
        if (message == name + QString::fromUtf8(" ist keine g\xC3\xBCltige Projektdatei!"))
            return Refusal::NoProject;
        if (message == name + QStringLiteral(" hat eine falsche Versionsnummer!"))
            return Refusal::Version;
        // The cell start message is matched by its beginning only, up to the CR behind the file
        // name.
        if (message.startsWith(QStringLiteral("Falscher Zellenbeginn in ") + name +
                               QStringLiteral(":\r")))
            return Refusal::CellStart;
        if (message == QStringLiteral("Falsche Zellen-ID in ") + name + QLatin1Char('!'))
            return Refusal::CellId;
    }
    return Refusal::None;
}

const char* RefusalName(Refusal refusal) {
    // Listed in the order of Refusal; the static_assert keeps the count in step with
    // Refusal::Count.
    static const char* const names[] = {"none", "no project file", "wrong version",
                                        "wrong cell start", "wrong cell ID"};
    static_assert(std::size(names) == size_t(Refusal::Count));
    return names[size_t(refusal)];
}

// Stores, for each message that names a cell, the first number it names and the message's index.
Told::Told(const QStringList& messages) : messages_(messages) {
    // "Zelle N", not inside a quoted line such as "NAME=Zelle 3"; "Programmzelle N" too.
    static const QRegularExpression cell(
        QStringLiteral("(?:(?<![=\\w])Zelle|Programmzelle) (\\d+)(?!\\d)"));
    for (qsizetype m = 0; m < messages.size(); ++m) {
        // match takes only the first cell named in each message.
        const QRegularExpressionMatch match = cell.match(messages[m]);
        if (match.hasMatch())
            first_.emplace_back(match.captured(1).toInt(), m);
    }
}

// True when a message's first cell number is now, or is before when the message also names now as
// a whole number: now 5, before 3 and a message naming cell 3 that also holds "5" count as told.
bool Told::Cell(int now, int before) const {
    for (const auto& [number, m] : first_) {
        if (number == now)
            return true;
        // A renumbered cell's message names its number before and the one it gets.
        if (before != 0 && before != now && number == before &&
            messages_[m].contains(QRegularExpression(QStringLiteral("(?<!\\d)%1(?!\\d)").arg(now))))
            return true;
    }
    return false;
}

// The number must follow "ID=" at a word start and have no digit behind it: id 12 matches "ID=12"
// but not "ID=123".
bool Told::Block(int id) const {
    const QRegularExpression line(QStringLiteral("\\bID=%1(?!\\d)").arg(id));
    return std::any_of(messages_.begin(), messages_.end(),
                       [&](const QString& message) { return message.contains(line); });
}

// An empty name is never counted as told.
bool Told::Table(const std::string& name) const {
    if (name.empty())
        return false;
    // As the messages quote names: cut after 80 characters.
    constexpr qsizetype MostQuoted = 80;
    const QString whole = platform::AnsiToQString(name);
    QStringList quoted;
    if (whole.size() <= MostQuoted)
        quoted << whole;
    else
        quoted << whole.left(MostQuoted) + QStringLiteral("...")
               << whole.left(MostQuoted) + QChar(0x2026);
    const auto word = [](const QString& text, qsizetype at) {
        // Out-of-range positions count as no letter, so a quote at the very start or end of a
        // message is bounded.
        return at >= 0 && at < text.size() && text[at].isLetterOrNumber();
    };
    for (const QString& message : messages_) {
        for (const QString& quote : quoted) {
            for (qsizetype at = message.indexOf(quote); at >= 0;
                 at = message.indexOf(quote, at + 1)) {
                const bool cut = quote.size() != whole.size();
                // The quote must not follow a letter or digit; a whole name must not be followed
                // by one either, while a cut name already ends in its dots.
                if (!word(message, at - 1) && (cut || !word(message, at + quote.size())))
                    return true;
            }
        }
    }
    return false;
}

// Sums the counters field by field.
Losses& Losses::operator+=(const Losses& other) {
    refused += other.refused;
    refusedBlocks += other.refusedBlocks;
    refusedTables += other.refusedTables;
    blocks += other.blocks;
    tables += other.tables;
    lostBlocks += other.lostBlocks;
    lostTables += other.lostTables;
    silentBlocks += other.silentBlocks;
    silentTables += other.silentTables;
    renamed += other.renamed;
    silentRenamed += other.silentRenamed;
    return *this;
}

namespace {

// Pairs the items of two lists in their order so that the sum of the pairs' scores is largest;
// a pair of score 0 is none. The index of each first item's partner, or -1.
std::vector<int> Align(size_t n, size_t m, const std::function<int(size_t, size_t)>& score) {
    // best[i][j] is the largest score sum for the items from i and from j on; row n and column m
    // stay 0.
    std::vector<std::vector<int>> best(n + 1, std::vector<int>(m + 1, 0));
    std::vector<std::vector<int>> scores(n, std::vector<int>(m, 0));
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;) {
            scores[i][j] = score(i, j);
            // A pair counts only with a positive score, so unrelated items stay unpaired.
            best[i][j] = std::max({best[i + 1][j], best[i][j + 1],
                                   scores[i][j] > 0 ? scores[i][j] + best[i + 1][j + 1] : 0});
        }
    }
    std::vector<int> partner(n, -1);
    // Follows the choices that made best[0][0]. For scores s00 = 2, s11 = 4 and 0 elsewhere,
    // best[0][0] = 6 and the partners are 0 and 1.
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (scores[i][j] > 0 && best[i][j] == scores[i][j] + best[i + 1][j + 1])
            partner[i++] = int(j++);
        else if (best[i][j] == best[i + 1][j])
            ++i;
        else
            ++j;
    }
    return partner;
}

// A table's lines without its name line.
TLines Rows(const TLines& lines, const TableSection& table) {
    // Without the name line a renamed table still compares equal by its rows.
    TLines rows = TableLines(lines, table.lines);
    if (table.named)
        rows.erase(rows.begin());
    return rows;
}

// A cell's blocks by their number in the cell.
std::map<uint16_t, TLines> BlocksOf(const TLines& lines, const CellSection& cell) {
    // emplace keeps the first block of a local number when two share it.
    std::map<uint16_t, TLines> blocks;
    for (const BlockSection& block : cell.blocks)
        blocks.emplace(block.local, BlockLines(lines, block.lines));
    return blocks;
}

} // namespace

// Counts what the save lost of the sections the damage left intact, and whether the messages told
// of each loss or renaming; an empty save stands for a refused file.
Losses Compare(const TLines& text, const Layout& layout, const Damage& damage, const TLines& saved,
               const QStringList& messages) {
    Losses losses;
    const bool refused = saved.empty();
    losses.refused = refused;
    const Told told(messages);
    // Counts a loss, and when no message told of it also a silent loss recorded by its key.
    const auto lose = [&](bool tellsIt, int& lost, int& silent, const char* key) {
        ++lost;
        if (tellsIt)
            return;
        ++silent;
        losses.silent.insert(key);
    };
    const auto change = [&](bool tellsIt, const char* key) {
        ++losses.renamed;
        if (!tellsIt) {
            ++losses.silentRenamed;
            losses.silent.insert(key);
        }
    };
    // was is the damaged text's layout, now the saved one's.
    const Layout was = ReadLayout(damage.lines), now = ReadLayout(saved);

    // A table by its lines, each saved one matched once, one of its own name first. A doubled
    // name line is no table line.
    std::vector<TLines> tables;
    for (const TableSection& table : now.tables)
        tables.push_back(TableLines(saved, table.lines));
    for (const TableSection& table : layout.tables) {
        // Only tables that the damage left intact are judged.
        const std::optional<Span> there = damage.Intact(table.lines);
        if (!there)
            continue;
        if (refused) {
            ++losses.refusedTables;
            continue;
        }
        ++losses.tables;
        const TLines before = TableLines(text, table.lines);
        TLines damaged = TableLines(damage.lines, *there);
        // A doubled name line is dropped so the damaged table equals what the reader keeps.
        if (damaged.size() > 1 && damaged[0] == damaged[1] && damaged[0].starts_with("Name="))
            damaged.erase(damaged.begin());
        const auto rows = [](const TLines& lines) {
            return TLines(lines.begin() + 1, lines.end());
        };
        auto found = std::find_if(tables.begin(), tables.end(),
                                  [&](const TLines& t) { return t == before || t == damaged; });
        if (found == tables.end() && !before.empty()) {
            // Failing that, the rows behind the first line decide, so a renamed table still counts
            // as kept.
            found = std::find_if(tables.begin(), tables.end(), [&](const TLines& t) {
                return !t.empty() &&
                       (rows(t) == rows(before) || (!damaged.empty() && rows(t) == rows(damaged)));
            });
        }
        if (found != tables.end())
            tables.erase(found);
        else
            lose(told.Table(table.name), losses.lostTables, losses.silentTables, "table lost");
    }

    // The cell of the text whose start each cell of the damaged text keeps intact, or -1.
    std::vector<int> origin(was.cells.size(), -1);
    for (size_t c = 0; c < layout.cells.size(); ++c) {
        const size_t first = layout.cells[c].header.first;
        // A cell of the damaged text comes from a text cell when its start and number lines are
        // intact and the start's last copy is where the damaged cell's header begins.
        const std::optional<Span> start = damage.Intact({first, first + 1});
        for (size_t k = 0; start && k < was.cells.size(); ++k) {
            if (was.cells[k].header.first == start->first)
                origin[k] = int(c);
        }
    }

    // Cells and tables of the save paired with those of the damaged text, in order. A cell's
    // blocks as the damaged text or, from an intact start, the text holds them: a damage may
    // double a block's line or put a cell between its start and its blocks.
    std::vector<std::map<uint16_t, TLines>> wasBlocks, textBlocks, nowBlocks;
    for (size_t k = 0; k < was.cells.size(); ++k) {
        wasBlocks.push_back(BlocksOf(damage.lines, was.cells[k]));
        // Cells of no known origin get no text blocks.
        textBlocks.push_back(origin[k] >= 0 ? BlocksOf(text, layout.cells[size_t(origin[k])])
                                            : std::map<uint16_t, TLines>());
    }
    for (const CellSection& cell : now.cells)
        nowBlocks.push_back(BlocksOf(saved, cell));
    const auto sharesBlock = [](const std::map<uint16_t, TLines>& blocks,
                                const std::map<uint16_t, TLines>& other) {
        return std::any_of(blocks.begin(), blocks.end(), [&](const auto& block) {
            const auto there = other.find(block.first);
            return there != other.end() && there->second == block.second;
        });
    };
    const std::vector<int> cellPartner =
        refused ? std::vector<int>(was.cells.size(), -1)
                : Align(was.cells.size(), now.cells.size(), [&](size_t k, size_t s) {
                      const CellSection &a = was.cells[k], &b = now.cells[s];
                      // Same number scores 2, same name 2, a shared block 1: a cell with the same
                      // number and another name that shares a block scores 3.
                      return (a.number != 0 && a.number == b.number ? 2 : 0) +
                             (a.named && a.name == b.name ? 2 : 0) +
                             (sharesBlock(wasBlocks[k], nowBlocks[s]) ||
                                      sharesBlock(textBlocks[k], nowBlocks[s])
                                  ? 1
                                  : 0);
                  });
    std::vector<int> cellSource(now.cells.size(), -1);
    for (size_t k = 0; k < cellPartner.size(); ++k) {
        if (cellPartner[k] >= 0)
            cellSource[size_t(cellPartner[k])] = int(k);
    }
    for (size_t s = 0; s < now.cells.size(); ++s) {
        const CellSection& cell = now.cells[s];
        bool renamed = false, renumbered = false;
        int before = 0;
        if (cellSource[s] >= 0) {
            const CellSection& source = was.cells[size_t(cellSource[s])];
            before = source.number;
            // Renaming and renumbering are judged against the paired damaged cell.
            renamed = source.named && source.name != cell.name;
            renumbered = source.number != 0 && source.number != cell.number;
        } else {
            // A cell of no cell section: its name and number lines stand somewhere in the text.
            const auto has = [&](const std::string& key, const std::string& value) {
                return std::any_of(damage.lines.begin(), damage.lines.end(),
                                   [&](const std::string& line) {
                                       // A name or number line matches when it ends with the value
                                       // or goes on with '=' behind it.
                                       return line.starts_with(key + value) &&
                                              (line.size() == key.size() + value.size() ||
                                               line[key.size() + value.size()] == '=');
                                   });
            };
            renamed = !has("NAME=", cell.name);
            renumbered = !has("ID=", std::to_string(cell.number));
        }
        // A cell of no cell section was any of them before.
        const bool tellsIt =
            told.Cell(cell.number, before) ||
            (cellSource[s] < 0 &&
             std::any_of(was.cells.begin(), was.cells.end(),
                         [&](const CellSection& c) { return told.Cell(cell.number, c.number); }));
        if (renamed || renumbered)
            change(tellsIt, renamed ? "cell renamed" : "cell renumbered");
        const QString name = platform::AnsiToQString(cell.name);
        // A renumbered cell whose name another saved cell has too, ignoring case, is recorded in
        // faults.
        if (cellSource[s] >= 0 && renumbered &&
            std::any_of(now.cells.begin(), now.cells.end(), [&](const CellSection& other) {
                return &other != &cell &&
                       name.compare(platform::AnsiToQString(other.name), Qt::CaseInsensitive) == 0;
            }))
            losses.faults.insert("renumbered cell keeps a taken name");
    }
    const std::vector<int> tablePartner =
        refused ? std::vector<int>(was.tables.size(), -1)
                : Align(was.tables.size(), now.tables.size(), [&](size_t k, size_t s) {
                      const TableSection &a = was.tables[k], &b = now.tables[s];
                      // Same rows score 2, same name 2.
                      return (Rows(damage.lines, a) == Rows(saved, b) ? 2 : 0) +
                             (a.named && a.name == b.name ? 2 : 0);
                  });
    std::vector<int> tableSource(now.tables.size(), -1);
    for (size_t k = 0; k < tablePartner.size(); ++k) {
        if (tablePartner[k] >= 0)
            tableSource[size_t(tablePartner[k])] = int(k);
    }
    for (size_t s = 0; s < now.tables.size(); ++s) {
        const TableSection& table = now.tables[s];
        const TableSection* source =
            tableSource[s] >= 0 ? &was.tables[size_t(tableSource[s])] : nullptr;
        // An unpaired saved table counts as renamed when no damaged table bears its name.
        const bool renamed =
            source ? source->named && source->name != table.name
                   : std::none_of(was.tables.begin(), was.tables.end(), [&](const TableSection& t) {
                         return t.named && t.name == table.name;
                     });
        if (renamed)
            change(told.Table(table.name) || (source && told.Table(source->name)), "table renamed");
    }

    // A block of an intact cell start in the saved cell paired with its cell; by its number in
    // the cell. A block fed by a damaged block is not counted: its wire follows the source.
    for (size_t k = 0; k < was.cells.size(); ++k) {
        // Blocks are judged only in cells whose start the damage left intact.
        if (origin[k] < 0)
            continue;
        const CellSection& cell = layout.cells[size_t(origin[k])];
        const int partner = cellPartner[k], before = was.cells[k].number;
        const CellSection* into = partner >= 0 ? &now.cells[size_t(partner)] : nullptr;
        // A message about the cell tells of every loss of its blocks.
        const bool tellsIt = told.Cell(into ? into->number : before, before);
        const auto intact = [&](uint16_t local) {
            const auto source =
                std::find_if(cell.blocks.begin(), cell.blocks.end(),
                             [local](const BlockSection& b) { return b.local == local; });
            // A source that is no block of this cell counts as intact.
            return source == cell.blocks.end() || damage.Intact(source->lines);
        };
        for (const BlockSection& block : cell.blocks) {
            const std::optional<Span> there = damage.Intact(block.lines);
            // Blocks that are damaged or fed by a damaged block of the cell are skipped.
            if (!there || !std::all_of(block.sources.begin(), block.sources.end(), intact))
                continue;
            if (refused) {
                ++losses.refusedBlocks;
                continue;
            }
            ++losses.blocks;
            const BlockSection* kept = nullptr;
            // The kept block is found by its local number in the paired saved cell.
            for (size_t b = 0; into && !kept && b < into->blocks.size(); ++b) {
                if (into->blocks[b].local == block.local)
                    kept = &into->blocks[b];
            }
            // A block moved into another cell is told by its number line.
            if (!kept) {
                lose(tellsIt || told.Block(block.id), losses.lostBlocks, losses.silentBlocks,
                     "block lost");
                continue;
            }
            const TLines lines = BlockLines(saved, kept->lines);
            // Changed only when it equals neither the text's version nor the damaged text's
            // version, after both have their numbers cut to 16 bits.
            if (lines != BlockLines(text, block.lines) && lines != BlockLines(damage.lines, *there))
                lose(tellsIt, losses.lostBlocks, losses.silentBlocks, "block changed");
        }
    }
    return losses;
}

} // namespace fuzz
