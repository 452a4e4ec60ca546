// The sections of a project text as the program writes it, and which of them a damage left
// intact: the lines the damage harness compares before and after.
#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "graphical/model/block.h"

namespace fuzz {

// The first and last line of a section, marker lines included.
struct Span {
    size_t first = 0, last = 0;
};

struct BlockSection {
    Span lines;
    uint16_t local = 0;
    // The local numbers of the blocks its wires come from.
    std::vector<uint16_t> sources;
};

struct CellSection {
    // From "#CELL_START" up to the first block.
    Span header;
    int number = 0;
    std::string name;
    std::vector<BlockSection> blocks;
};

struct Layout {
    std::vector<Span> tables;
    std::vector<CellSection> cells;
};

// The sections of a text the program wrote.
Layout ReadLayout(const TLines& lines);

// The lines between a section's markers; a block's numbers without their cell, so that a block
// reads alike in every cell.
TLines TableLines(const TLines& lines, const Span& span);
TLines BlockLines(const TLines& lines, const Span& span);

// A damaged copy of a text: its lines, the line of the text each comes from, and the lines of
// the text a damage deleted, swapped, cut off or changed. A doubled line takes nothing away.
struct Damage {
    static constexpr size_t Inserted = SIZE_MAX;
    TLines lines;
    std::vector<size_t> origin;
    std::vector<bool> touched;
    std::string what;

    // Where the section stands in the damaged text when its lines are untouched and still stand
    // together: no line inserted between them, a doubled one beside itself.
    std::optional<Span> Intact(const Span& span) const;
};

// One to three damages at random places: a line deleted, doubled, swapped with the next, the
// text cut there, a number replaced, a marker line inserted.
Damage Damaged(const TLines& text, std::mt19937& random);

// What damaged texts lost of the sections they left intact; the losses of the texts that did
// not open are also counted apart.
struct Losses {
    int refused = 0, refusedBlocks = 0, refusedTables = 0;
    int blocks = 0, tables = 0;
    int lostBlocks = 0, lostTables = 0;
    int silentBlocks = 0, silentTables = 0;
    // The kinds of loss no message told, by a short key.
    std::set<std::string> silent;

    // Adds the counts.
    Losses& operator+=(const Losses& other);
};

// Compares each intact section of the text with the text the program saved after it opened
// the damaged copy from the file (empty when it did not open): it is kept when the save holds
// it as the text or the damaged copy does. A loss or change is silent when no message told it:
// a message tells about a block when it names the block with its cell, about a cell's new
// number when it names the cell, and about everything when it names the file.
Losses Compare(const TLines& text, const Layout& layout, const Damage& damage, const TLines& saved,
               const QStringList& messages, const QString& file);

} // namespace fuzz
