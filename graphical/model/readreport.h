// What reading a project text mends or drops, told per cell.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TBlock;

// While a report lives, the messages about the cells and blocks read or pasted are gathered;
// Tell shows them, one box per cell, each cut after a score of lines. A message about a block
// names the number the block has when the report is told: the number it ends up with. Only the
// outermost report gathers; without one, each message shows at once. Undo and redo read back
// texts the user was told of: nothing is gathered then.
class TReadReport {
public:
    // cell: the cell the messages about blocks are told under while this report lives (the
    // cell read or pasted into); 0 names each block's own.
    explicit TReadReport(uint16_t cell = 0);
    ~TReadReport();
    TReadReport(const TReadReport&) = delete;
    TReadReport& operator=(const TReadReport&) = delete;

    // Shows what was gathered and empties the report.
    void Tell();
    // Drops what was gathered: the text was refused as a whole.
    void Drop();

    // The cell a message about the block with this identifier names.
    static int CellShown(int32_t id);
    // A message about a cell.
    static void Cell(int cell, const QString& text, bool error = true);
    // A message about a block: text is given the block's number and its cell's.
    using TBlockText = std::function<QString(int local, int cell)>;
    static void Block(const TBlock& block, TBlockText text, bool error = true);
    // A wire of the block dropped at an input ("05").
    static void Wire(const TBlock& block, const std::string& input);
    // The block is freed: its messages keep the number it has now.
    static void Forget(const TBlock& block);

private:
    struct Entry {
        const TBlock* block = nullptr; // the block named, while it lives
        int cell = 0;                  // 0: the block's own
        int local = 0;                 // the block's number once it is freed
        TBlockText text;               // a block's message
        QString cellText;              // a cell's message
        std::string input;             // a dropped wire's input
        bool wire = false, error = true;
    };
    static void Add(Entry entry);
    static QString TextOf(const Entry& entry, int local, int cell);
    static void Show(const QString& text, bool error);

    static inline TReadReport* outer_ = nullptr;
    uint16_t cell_;
    uint16_t outerCell_ = 0; // the outer report's cell, given back when this one ends
    std::vector<Entry> entries_;
};
