// The sections of a project text as the program writes it, and which of them a damage left
// intact: the lines the damage harness compares before and after.
#pragma once

#include <QStringList>

#include <cstdint>
#include <map>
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
    // The number on its number line, and that number in its cell.
    int id = 0;
    uint16_t local = 0;
    // The local numbers of the blocks its wires come from.
    std::vector<uint16_t> sources;
};

struct CellSection {
    // From "#CELL_START" up to the first block.
    Span header;
    // The number on the line behind the start marker, 0 when it holds none.
    int number = 0;
    // The name up to its next "=", as the reader takes it; named is false without a name line.
    std::string name;
    bool named = false;
    std::vector<BlockSection> blocks;
};

struct TableSection {
    Span lines;
    std::string name;
    bool named = false;
};

struct Layout {
    std::vector<TableSection> tables;
    std::vector<CellSection> cells;
};

// The sections of a text: those of a text the program wrote, or where a damaged text has them.
Layout ReadLayout(const TLines& lines);

// The lines between a section's markers; a block's numbers without their cell, so that a block
// reads alike in every cell.
TLines TableLines(const TLines& lines, const Span& span);
TLines BlockLines(const TLines& lines, const Span& span);

// What a damage did, one entry per kind.
enum class Kind {
    Deleted,
    Doubled,
    Swapped,
    Cut,
    Changed,
    Marker,
    LoneCr,
    Copied,
    EmptyLine,
    TableStartInCell,
    Count
};
const char* KindName(Kind kind);

// A damaged copy of a text: its lines, the line of the text each comes from, and the lines of
// the text a damage deleted, swapped, cut off or changed. A doubled line takes nothing away, nor
// does a line end that lost its LF: the CR alone still ends the line.
struct Damage {
    static constexpr size_t Inserted = SIZE_MAX;
    TLines lines;
    std::vector<size_t> origin;
    std::vector<bool> touched;
    // The line ends with a CR alone.
    std::vector<bool> loneCr;
    std::vector<Kind> kinds;
    std::string what;

    // The lines from first to last with their line ends, as the file holds them.
    std::string Text(size_t first = 0, size_t last = SIZE_MAX) const;
    // No damage but lost LFs.
    bool OnlyLoneCr() const;
    // No damage but lost LFs, doubled lines and table starts in cells: the reader keeps every
    // section such a text holds, or refuses the file.
    bool KeepsAll() const;
    // Where the section stands in the damaged text when its lines are untouched and still stand
    // together: no line inserted between them, a doubled one beside itself.
    std::optional<Span> Intact(const Span& span) const;
};

// One to three damages of the kinds above, each kind as likely, at random places.
Damage Damaged(const TLines& text, const Layout& layout, std::mt19937& random);

// A refusal the reader may answer a damaged file with; None for any other message.
enum class Refusal { None, NoProject, Version, CellStart, CellId, Count };
Refusal RefusalOf(const QString& message, const QString& file);
const char* RefusalName(Refusal refusal);

// What the messages of an open name: a cell by "Zelle N", the first of each message naming its
// cell (and a renumbered cell's message names its new number too); a block by its number line
// "ID=N"; a table by its name as the messages quote it. A message that names only the file names
// none of them.
class Told {
public:
    explicit Told(const QStringList& messages);
    // The cell that has the number now, before under the number before (0: not known).
    bool Cell(int now, int before = 0) const;
    bool Block(int id) const;
    bool Table(const std::string& name) const;

private:
    QStringList messages_;
    std::vector<std::pair<int, qsizetype>> first_;
};

// What damaged texts lost of the sections they left intact, and the names and numbers an open
// changed. The intact sections of refused texts are counted apart: nothing of them is lost.
struct Losses {
    int refused = 0, refusedBlocks = 0, refusedTables = 0;
    int blocks = 0, tables = 0;
    int lostBlocks = 0, lostTables = 0;
    int silentBlocks = 0, silentTables = 0;
    // Cells and tables whose name or number the open changed, and those no message told.
    int renamed = 0, silentRenamed = 0;
    // The kinds of loss or change no message told, by a short key.
    std::set<std::string> silent;
    // Other faults of the open: a renumbered cell that keeps a name another cell has.
    std::set<std::string> faults;

    // Adds the counts.
    Losses& operator+=(const Losses& other);
};

// Compares each intact section of the text with the text the program saved after it opened the
// damaged copy (empty when the file was refused: then only the intact sections are counted). A
// table is kept when the save holds its lines as the text or the damaged copy has them, a block
// when the save's cell made of the block's cell holds it so. A loss or change is told when a
// message names the block, its cell or the table. A saved cell or table must keep the name and
// number the damaged copy gives it, or a message must name it; a cell renumbered because its
// number was taken must not keep a name another cell has (letter case aside).
Losses Compare(const TLines& text, const Layout& layout, const Damage& damage, const TLines& saved,
               const QStringList& messages);

} // namespace fuzz
