/*
 * Turns project text into lines and back, and cuts it into sections by their marker lines,
 * deciding for each marker met whether it ends the section, is stray, or opens a table or cell
 * that stands inside a cell. SplitSection only records line indices in one forward scan, so Stray,
 * Tables and Cells come out in ascending order. TakeSection relies on that order when it walks
 * those lists in step with the lines. EndsCell and CellStop look past a cell's end marker and
 * judge it by what follows it.
 */
#include "graphical/model/projecttext.h"

#include <algorithm>

#include "graphical/model/graphblock.h"

namespace {

// A comment line that starts with this character is escaped text: CommentStop does not take an end
// marker inside it as the comment's end.
constexpr char Escape = '\x1B';

// The parameter kind falls to the default, as does any other value.
const char* EndMarker(TSectionKind kind) {
    switch (kind) {
    case TSectionKind::Table:
        return TableEnd;
    case TSectionKind::Cell:
        return CellEnd;
    case TSectionKind::Block:
        return "#BLOCK_END";
    default:
        return "#DLLDATA_END";
    }
}

// The line starts a section that ends one of that kind.
bool StartsNext(const std::string& line, TSectionKind kind) {
    // A table or cell stops at either start marker, and a block only at the next block start. A
    // parameter stops at none, so only its end marker ends it.
    if (kind == TSectionKind::Table || kind == TSectionKind::Cell)
        return line == TableStart || line == CellStart;
    return kind == TSectionKind::Block && line == "#BLOCK_START";
}

// The first line from index on that is one of the markers, or end.
size_t FindMarker(const TLines& lines, size_t index, size_t end,
                  std::initializer_list<std::string_view> markers) {
    // Returns end when no marker is found, so callers test the result against end before reading
    // the line.
    while (index < end && std::find(markers.begin(), markers.end(), lines[index]) == markers.end())
        ++index;
    return index;
}

// A line only a block's section holds: its markers, its alias, its number, rectangle, wire,
// type, picture and font lines.
bool IsBlockLine(const std::string& line) {
    static constexpr std::string_view markers[] = {"#BLOCK_START", "#BLOCK_END", "#DLLDATA_START",
                                                   "#DLLDATA_END"};
    int number = 0;
    // An "ID=" line counts only when it fails as a cell number, so a cell's own number line is not
    // taken for a block's. The "IN" test matches a wire line with a two-digit input, such as
    // "IN03=".
    return std::find(std::begin(markers), std::end(markers), line) != std::end(markers) ||
           FindBlockClass(line) != nullptr ||
           (line.starts_with("ID=") && !ReadCellNumber(line, number)) || IsRectLine(line) ||
           line.starts_with("TYPE=") || line.starts_with("BmpFile=") || line.starts_with("Font=") ||
           (line.size() >= 5 && line.starts_with("IN") && line[4] == '=');
}

// The cell's end marker at index ends it, unless the next line that is not empty is one of a
// block's lines and not the text's last: a marker in the middle of the cell's blocks.
bool EndsCell(const TLines& lines, size_t index, size_t end) {
    do
        ++index;
    while (index < end && lines[index].empty());
    return index + 1 >= end || !IsBlockLine(lines[index]);
}

// The line from index on that ends the cell or starts the next, or end.
size_t CellStop(const TLines& lines, size_t index, size_t end) {
    // Each cell end that EndsCell rejects is passed over and the search goes on behind it; a cell
    // start stops the search at once.
    for (;; ++index) {
        index = FindMarker(lines, index, end, {CellEnd, CellStart});
        if (index >= end || lines[index] == CellStart || EndsCell(lines, index, end))
            return index;
    }
}

} // namespace

// A linear search: each stray line is compared with every line already kept.
void AddOnce(TLines& stray, const std::string& line) {
    if (std::find(stray.begin(), stray.end(), line) == stray.end())
        stray.push_back(line);
}

std::string JoinLines(const TLines& lines) {
    // Two bytes per line are counted for CR LF, so the text is allocated once.
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    return text;
}

TLines SplitLines(std::string_view text, size_t* loneCr) {
    TLines lines;
    if (loneCr)
        *loneCr = 0;
    size_t start = 0;
    while (start < text.size()) {
        // A CR directly followed by LF is one line end. For "a\rb\n", "a" is pushed, the CR is
        // followed by 'b', and loneCr becomes 1. A CR that is the text's last character is not
        // recorded.
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] != '\r' || start >= text.size())
            continue;
        if (text[start] == '\n')
            ++start;
        else if (loneCr && *loneCr == 0)
            *loneCr = lines.size();
    }
    return lines;
}

bool IsRepeatedLine(const TLines& lines, size_t index) {
    // Index 0, and any index past the end, is never a repeat.
    return index > 0 && index < lines.size() && lines[index] == lines[index - 1];
}

bool ReadCellNumber(std::string_view line, int& number) {
    // The length test needs at least one character after "ID=".
    return line.size() >= 4 && line.starts_with("ID=") && ParseInt(line.substr(3), number) &&
           number >= 1 && number <= MaxCellNumber;
}

TSectionSplit SplitSection(const TLines& lines, size_t index, size_t end, TSectionKind kind,
                           bool whole) {
    const std::string_view endMarker = EndMarker(kind);
    TSectionSplit split;
    // Where the cell ends, or the next one starts; looked for at its first table start.
    size_t cellStop = 0;
    for (; index < end; ++index) {
        const std::string& line = lines[index];
        if (line != endMarker && !StartsNext(line, kind))
            continue;
        // In a pasted text every marker is stray. In a cell, an end marker with block lines behind
        // it is stray and the scan goes on.
        if (whole ||
            (kind == TSectionKind::Cell && line == endMarker && !EndsCell(lines, index, end))) {
            split.Stray.push_back(index);
            continue;
        }
        if (kind == TSectionKind::Cell && line == CellStart) {
            // A whole cell in the cell, the cell's end behind it; a start without a number
            // line, the cell's end behind it, is stray. Else the start ends the cell.
            int number = 0;
            const size_t stop = FindMarker(lines, index + 1, end, {CellEnd, CellStart});
            if (index + 1 < end && ReadCellNumber(lines[index + 1], number)) {
                if (stop < end && lines[stop] == CellEnd && !EndsCell(lines, stop, end)) {
                    // The nested cell counts only when the enclosing cell's own end stands behind
                    // it.
                    const size_t outer = CellStop(lines, stop + 1, end);
                    if (outer < end && lines[outer] == CellEnd) {
                        split.Cells.emplace_back(index, stop);
                        index = stop;
                        continue;
                    }
                }
            } else {
                const size_t outer = CellStop(lines, index + 1, end);
                if (outer < end && lines[outer] == CellEnd) {
                    split.Stray.push_back(index);
                    continue;
                }
            }
        }
        if (kind == TSectionKind::Cell && line == TableStart) {
            // cellStop is computed once and reused for later table starts before it, so the rest
            // of the cell is not scanned again for each one.
            if (cellStop <= index)
                cellStop = CellStop(lines, index + 1, end);
            if (cellStop < end && lines[cellStop] == CellEnd) {
                // The table's end must be the next marker of any kind and come before the cell's
                // stop; otherwise the start is stray and the cell goes on.
                const size_t next =
                    FindMarker(lines, index + 1, end, {TableEnd, TableStart, CellEnd, CellStart});
                if (next < cellStop && lines[next] == TableEnd) {
                    split.Tables.emplace_back(index, next);
                    index = next;
                } else {
                    split.Stray.push_back(index);
                }
                continue;
            }
        }
        // Any other marker stops the section here, for example a table start inside a table
        // section.
        break;
    }
    split.Stop = index;
    // When the section stops at the next section's start, index stays on that line so the caller
    // reads it next.
    split.Ended = index < end && lines[index] == endMarker;
    return split;
}

TSection TakeSection(const TLines& lines, size_t& index, TSectionKind kind, bool whole) {
    const TSectionSplit split = SplitSection(lines, index, lines.size(), kind, whole);
    TSection section;
    section.Ended = whole || split.Ended;
    auto stray = split.Stray.begin();
    auto table = split.Tables.begin();
    auto cell = split.Cells.begin();
    const auto inner = [&lines](const std::pair<size_t, size_t>& span) {
        return TLines(lines.begin() + std::ptrdiff_t(span.first + 1),
                      lines.begin() + std::ptrdiff_t(span.second));
    };
    // Each list is consumed from its front, which only works because SplitSection filled them in
    // line order.
    while (index < split.Stop) {
        if (stray != split.Stray.end() && *stray == index) {
            ++stray;
            AddOnce(section.Stray, lines[index++]);
        } else if (table != split.Tables.end() && table->first == index) {
            section.Tables.push_back(inner(*table));
            index = table->second + 1;
            ++table;
        } else if (cell != split.Cells.end() && cell->first == index) {
            section.Cells.push_back(inner(*cell));
            index = cell->second + 1;
            ++cell;
        } else {
            section.Lines.push_back(lines[index++]);
        }
    }
    if (split.Ended) {
        // Steps past the end marker.
        ++index;
        // Copies of the end marker right behind it are passed over.
        while (index < lines.size() && IsRepeatedLine(lines, index)) {
            AddOnce(section.Stray, lines[index]);
            ++index;
        }
    } else if (!whole) {
        // Trailing empty lines are dropped only for a section that stopped at the next start or
        // the text's end.
        while (!section.Lines.empty() && section.Lines.back().empty())
            section.Lines.pop_back();
    }
    return section;
}

size_t CommentStop(const TLines& lines, size_t first, bool& ended) {
    size_t firstStart = lines.size();
    for (size_t i = first; i < lines.size(); ++i) {
        // find succeeded, so the line is not empty and its first character can be read.
        if (lines[i].find(CommentEnd) != std::string::npos && lines[i][0] != Escape) {
            ended = true;
            return i;
        }
        // Only the first section start is kept, as the fallback stop when no end marker exists.
        if (firstStart == lines.size() && (lines[i] == TableStart || lines[i] == CellStart))
            firstStart = i;
    }
    ended = false;
    // Backs up over the empty lines in front of that start, so they are not counted as comment
    // text.
    while (firstStart < lines.size() && firstStart > first && lines[firstStart - 1].empty())
        --firstStart;
    return firstStart;
}

std::vector<bool> CellNumbersOfText(const TLines& lines) {
    // Indexed directly by cell number; entry 0 is never set.
    std::vector<bool> named(MaxCellNumber + 1, false);
    for (const std::string& line : lines) {
        int number = 0;
        if (ReadCellNumber(line, number))
            named[size_t(number)] = true;
    }
    return named;
}

std::unordered_set<std::string> TableNamesOfText(const TLines& lines) {
    std::unordered_set<std::string> named;
    for (const std::string& line : lines) {
        // The rest of the line after "Name=" is taken as it stands.
        if (line.starts_with("Name="))
            named.insert(line.substr(5));
    }
    return named;
}
