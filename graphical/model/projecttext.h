// The project text as the readers split it: into lines, and into the sections of the file, a
// cell and a block. Every rule for a marker line that damage put in the wrong place, or doubled,
// is here: the project file, the clipboard texts and the cell reader share them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "graphical/model/block.h"

// The marker lines of the project file's sections.
inline constexpr const char* CommentStart = "#COMMENT_START";
inline constexpr const char* CommentEnd = "#COMMENT_END";
inline constexpr const char* TableStart = "#TABLE_START";
inline constexpr const char* TableEnd = "#TABLE_END";
inline constexpr const char* CellStart = "#CELL_START";
inline constexpr const char* CellEnd = "#CELL_END";

// Lines joined with CR LF after each.
std::string JoinLines(const TLines& lines);
// The lines of a text: CR LF, LF and a lone CR each end a line; the line end at the text's end
// makes no empty last line. loneCr, when given, is set to the number (from 1) of the first line
// a lone CR ended, or 0: a line end that lost its LF.
TLines SplitLines(std::string_view text, size_t* loneCr = nullptr);

// The line stands right behind a copy of itself: readers pass it over.
bool IsRepeatedLine(const TLines& lines, size_t index);
// Adds a stray line to the list unless it is there: told once, however often it stands.
void AddOnce(TLines& stray, const std::string& line);

// The cell number of a cell's "ID=" line (1 to MaxCellNumber). A block's number line never
// reads as one: its cell number is in its high word.
bool ReadCellNumber(std::string_view line, int& number);

// The sections a text is split into by its marker lines: a project's tables and cells, a cell's
// blocks, a block's parameter.
enum class TSectionKind { Table, Cell, Block, Parameter };
// Where a section that runs from index ends: at its own end marker (the last of copies of it
// that stand together), or before the start of the next section of its kind or of the kind
// around it (a table or cell start ends a table or cell, a block start a block; a parameter ends
// with its block), or at end.
// Inside a cell:
// - its end marker ends it, unless the next line that is not empty is one of a block's lines
//   and not the text's last: then the marker is stray and the lines behind it are the cell's;
// - a table start with its own end as the next marker, and the cell's end behind it, is a table
//   of the project that stands in the cell (Tables); with no cell end behind it, it starts the
//   next section; else it is stray;
// - a cell start with its number line, whose own end has block lines behind it and the cell's
//   end after them, is a cell of the project that stands in the cell (Cells); one without its
//   number line, the cell's end behind it, is stray; else it starts the next section.
// A pasted text (whole) is one section up to end: each line that would end it is stray. Stray
// lines are passed over.
struct TSectionSplit {
    size_t Stop = 0;           // the end marker, or the line the section stops before
    bool Ended = false;        // Stop holds the section's end marker
    std::vector<size_t> Stray; // the stray lines, in order
    // The start and end marker of each table and each cell that stands in a cell.
    std::vector<std::pair<size_t, size_t>> Tables, Cells;
};
TSectionSplit SplitSection(const TLines& lines, size_t index, size_t end, TSectionKind kind,
                           bool whole = false);
// The lines of a section of the text's top level from index on, without its stray lines and the
// tables and cells in it; index steps behind its end marker and the copies of it. An unended
// section leaves the empty lines the writer puts between sections behind it.
struct TSection {
    TLines Lines;
    bool Ended = false;
    TLines Stray; // each stray line once
    // The lines of each table and cell that stood in it, without their markers.
    std::vector<TLines> Tables, Cells;
};
TSection TakeSection(const TLines& lines, size_t& index, TSectionKind kind, bool whole = false);

// Where the comment from first on ends: at its end marker (an escaped line is text, whatever it
// holds), or, when the text has none, before the first section start and the empty lines in
// front of it. ended tells which.
size_t CommentStop(const TLines& lines, size_t first, bool& ended);

// Every cell number and every table name the text names: a cell renumbered, or a table given a
// default name, takes none of them, so that no later section is moved on its account.
std::vector<bool> CellNumbersOfText(const TLines& lines);
std::unordered_set<std::string> TableNamesOfText(const TLines& lines);
