/*
 * Gathers the messages from reading cells and blocks into the outermost live report, or shows each
 * one at once when no report lives. A nested report only redirects the cell that block messages
 * are filed under: it swaps its cell into the outermost report and restores the old one when it
 * ends, so reports must end in reverse order of creation. Entries keep a pointer to their block
 * until Forget records its number. Tell works out each number and cell only then, groups the
 * entries by cell and shows one box per cell.
 */
#include "graphical/model/readreport.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

#include "framework/utils.h"
#include "graphical/model/block.h"

namespace {

// Lines listed in one box; the rest are counted.
constexpr int MostListed = 20;

// Text used when a wire message is shown on its own; Tell's grouped form lists only the block and
// input.
QString DroppedWireText(int local, int cell, const std::string& input) {
    return QString::fromUtf8("Block %1 in Zelle %2: ung\xC3\xBCltige Verbindung an Eingang %3 "
                             "entfernt!")
        .arg(local)
        .arg(cell)
        .arg(QString::fromStdString(input));
}

} // namespace

// The first report becomes the outermost one. A nested report with a nonzero cell saves the outer
// cell and overrides it, and a nested report with cell 0 changes nothing.
TReadReport::TReadReport(uint16_t cell) : cell_(cell) {
    if (!outer_) {
        outer_ = this;
    } else if (cell) {
        outerCell_ = outer_->cell_;
        outer_->cell_ = cell;
    }
}

// Only the outermost report clears the static pointer; a nested one gives back the cell it
// replaced.
TReadReport::~TReadReport() {
    if (outer_ == this)
        outer_ = nullptr;
    else if (outer_ && cell_)
        outer_->cell_ = outerCell_;
}

int TReadReport::CellShown(int32_t id) {
    // Without an overriding cell, the cell is the identifier's high 16 bits, so id 0x00030007
    // gives cell 3.
    return outer_ && outer_->cell_ ? int(outer_->cell_) : int(uint32_t(id) >> 16);
}

void TReadReport::Add(Entry entry) {
    // During read-back, messages are neither gathered nor shown.
    if (TReadBackScope::Active())
        return;
    if (outer_) {
        outer_->entries_.push_back(std::move(entry));
        return;
    }
    // With no report gathering, the number and cell are resolved now and the message is shown
    // immediately.
    const int local = entry.block ? entry.block->LocalNumber() : 0;
    const int cell = entry.cell    ? entry.cell
                     : entry.block ? int(uint32_t(entry.block->ID) >> 16)
                                   : 0;
    Show(TextOf(entry, local, cell), entry.error);
}

void TReadReport::Cell(int cell, const QString& text, bool error) {
    Entry entry;
    entry.cell = cell;
    entry.cellText = text;
    entry.error = error;
    Add(std::move(entry));
}

void TReadReport::Block(const TBlock& block, TBlockText text, bool error) {
    Entry entry;
    entry.block = &block;
    // The cell is captured when the call is made, so a nested report's override stays with the
    // entry after that report ends.
    entry.cell = outer_ ? outer_->cell_ : 0;
    entry.text = std::move(text);
    entry.error = error;
    Add(std::move(entry));
}

void TReadReport::Wire(const TBlock& block, const std::string& input) {
    Entry entry;
    entry.block = &block;
    entry.cell = outer_ ? outer_->cell_ : 0;
    entry.input = input;
    entry.wire = true;
    Add(std::move(entry));
}

void TReadReport::Forget(const TBlock& block) {
    if (!outer_)
        return;
    for (Entry& entry : outer_->entries_) {
        if (entry.block != &block)
            continue;
        // The number is copied before the pointer is cleared, so Tell never reads a freed block;
        // the cell comes from the ID only if none was set.
        entry.local = block.LocalNumber();
        if (!entry.cell)
            entry.cell = int(uint32_t(block.ID) >> 16);
        entry.block = nullptr;
    }
}

QString TReadReport::TextOf(const Entry& entry, int local, int cell) {
    if (entry.wire)
        return DroppedWireText(local, cell, entry.input);
    return entry.text ? entry.text(local, cell) : entry.cellText;
}

void TReadReport::Show(const QString& text, bool error) {
    if (error)
        ShowError(text);
    else
        ShowWarning(text);
}

void TReadReport::Drop() {
    entries_.clear();
}

void TReadReport::Tell() {
    // Add always writes to the outermost report, so a nested report has nothing of its own to
    // show.
    if (outer_ != this) {
        entries_.clear();
        return;
    }
    // Each entry resolved to its cell and text, in the order the cells first came up.
    struct Told {
        int cell;
        QString text;
        bool wire, error;
        int local;
        const std::string* input;
    };
    std::vector<Told> told;
    std::vector<int> cells;
    for (const Entry& entry : entries_) {
        const int local = entry.block ? entry.block->LocalNumber() : entry.local;
        const int cell = entry.cell    ? entry.cell
                         : entry.block ? int(uint32_t(entry.block->ID) >> 16)
                                       : 0;
        told.push_back(
            {cell, TextOf(entry, local, cell), entry.wire, entry.error, local, &entry.input});
        // Cells are kept in the order they first appear, which sets the order of the boxes.
        if (std::find(cells.begin(), cells.end(), cell) == cells.end())
            cells.push_back(cell);
    }
    try {
        for (const int cell : cells) {
            QStringList texts, wires;
            QSet<QString> seen;
            bool error = false, onlyWires = true;
            for (const Told& item : told) {
                // Messages with identical text count once per cell, so the count in the head
                // counts distinct texts.
                if (item.cell != cell || seen.contains(item.text))
                    continue;
                seen.insert(item.text);
                texts << item.text;
                error = error || item.error;
                onlyWires = onlyWires && item.wire;
                if (item.wire)
                    wires << QStringLiteral("Block %1, Eingang %2")
                                 .arg(item.local)
                                 .arg(QString::fromStdString(*item.input));
            }
            // A single distinct message is shown plainly, without a head.
            if (texts.size() == 1) {
                Show(texts.front(), error);
                continue;
            }
            // If every message is a wire, the compact block-and-input lines are listed. For
            // example, 25 lines keep the first 20 plus a line for the 5 more, and the head still
            // says 25.
            QStringList& listed = onlyWires ? wires : texts;
            const qsizetype count = listed.size();
            if (count > MostListed) {
                listed.erase(listed.begin() + MostListed, listed.end());
                listed << QStringLiteral("... und %1 weitere").arg(count - MostListed);
            }
            const QString head =
                onlyWires ? QString::fromUtf8("In Zelle %1 wurden %2 ung\xC3\xBCltige Verbindungen "
                                              "entfernt:")
                                .arg(cell)
                                .arg(count)
                          : QString::fromUtf8("Beim Lesen von Zelle %1 (%2 Meldungen):")
                                .arg(cell)
                                .arg(count);
            // The head and listed lines are joined with carriage returns.
            Show(head + QLatin1Char('\r') + listed.join(QLatin1Char('\r')), error);
        }
    } catch (...) {
        // What cannot be shown is dropped; the text is read.
    }
    // Entries are cleared even when showing threw.
    entries_.clear();
}
