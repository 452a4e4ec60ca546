#include "bench/model/project_sections.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <set>

namespace fuzz {

namespace {

size_t EndOf(const TLines& lines, size_t index, const char* marker) {
    while (index < lines.size() && lines[index] != marker)
        ++index;
    return std::min(index, lines.size() - 1);
}

int NumberBehind(const std::string& line, size_t keyLength) {
    int value = 0;
    ParseInt(std::string_view(line).substr(keyLength, line.find(',') - keyLength), value);
    return value;
}

// The writer puts a block's number line behind its alias and its wire lines behind its
// rectangle.
constexpr size_t IdLine = 2, FirstWireLine = 4;

bool IsWireLine(const TLines& lines, const Span& span, size_t index) {
    return index >= span.first + FirstWireLine && index < span.last &&
           lines[index].starts_with("IN") && lines[index].find('=') == 4;
}

} // namespace

Layout ReadLayout(const TLines& lines) {
    Layout layout;
    CellSection* cell = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "#COMMENT_START") {
            i = EndOf(lines, i, "#COMMENT_END");
        } else if (line == "#TABLE_START") {
            const size_t end = EndOf(lines, i, "#TABLE_END");
            layout.tables.push_back({i, end});
            i = end;
        } else if (line == "#CELL_START") {
            cell = &layout.cells.emplace_back();
            size_t end = i + 1;
            for (; end < lines.size() && lines[end] != "#BLOCK_START" && lines[end] != "#CELL_END";
                 ++end) {
                if (lines[end].starts_with("ID="))
                    cell->number = NumberBehind(lines[end], 3);
                else if (lines[end].starts_with("NAME="))
                    cell->name = lines[end].substr(5);
            }
            cell->header = {i, end - 1};
            i = end - 1;
        } else if (line == "#CELL_END") {
            cell = nullptr;
        } else if (line == "#BLOCK_START" && cell) {
            BlockSection block;
            block.lines = {i, EndOf(lines, i, "#BLOCK_END")};
            if (i + IdLine < lines.size())
                block.local = uint16_t(NumberBehind(lines[i + IdLine], 3));
            for (size_t w = i + FirstWireLine; IsWireLine(lines, block.lines, w); ++w)
                block.sources.push_back(uint16_t(NumberBehind(lines[w], 5)));
            i = block.lines.last;
            cell->blocks.push_back(std::move(block));
        }
    }
    return layout;
}

TLines TableLines(const TLines& lines, const Span& span) {
    return TLines(lines.begin() + std::ptrdiff_t(span.first + 1),
                  lines.begin() + std::ptrdiff_t(span.last));
}

TLines BlockLines(const TLines& lines, const Span& span) {
    TLines block = TableLines(lines, span);
    const auto local = [](int id) { return std::to_string(id & 0xFFFF); };
    if (block.size() > IdLine - 1)
        block[IdLine - 1] = "ID=" + local(NumberBehind(block[IdLine - 1], 3));
    for (size_t w = span.first + FirstWireLine; IsWireLine(lines, span, w); ++w) {
        const std::string& wire = lines[w];
        const size_t comma = std::min(wire.find(','), wire.size());
        block[w - span.first - 1] =
            wire.substr(0, 5) + local(NumberBehind(wire, 5)) + wire.substr(comma);
    }
    return block;
}

bool Damage::Intact(const Span& span) const {
    if (std::any_of(touched.begin() + std::ptrdiff_t(span.first),
                    touched.begin() + std::ptrdiff_t(span.last + 1), [](bool t) { return t; }))
        return false;
    // An untouched line stands once in the damaged text.
    const auto at = std::find(origin.begin(), origin.end(), span.first);
    const size_t length = span.last - span.first + 1;
    if (size_t(origin.end() - at) < length)
        return false;
    for (size_t k = 0; k < length; ++k) {
        if (at[std::ptrdiff_t(k)] != span.first + k)
            return false;
    }
    return true;
}

Damage Damaged(const TLines& text, std::mt19937& random) {
    static const char* const markers[] = {"#TABLE_START",   "#TABLE_END",   "#CELL_START",
                                          "#CELL_END",      "#BLOCK_START", "#BLOCK_END",
                                          "#DLLDATA_START", "#DLLDATA_END"};
    static const char* const numbers[] = {"0",           "-1",      "65535", "65536", "2147483647",
                                          "-2147483648", "1048576", "x",     ""};
    Damage damage{text, std::vector<size_t>(text.size()), std::vector<bool>(text.size()), {}};
    std::iota(damage.origin.begin(), damage.origin.end(), size_t(0));
    TLines& lines = damage.lines;
    std::vector<size_t>& origin = damage.origin;
    const auto touch = [&](size_t at) {
        if (origin[at] != Damage::Inserted)
            damage.touched[origin[at]] = true;
    };
    const auto tell = [&](const char* what, size_t at, const std::string& line) {
        damage.what += std::string(damage.what.empty() ? "" : "; ") + what + " line " +
                       std::to_string(at + 1) + " \"" + line.substr(0, 40) + "\"";
    };
    const int damages = 1 + int(random() % 3);
    for (int d = 0; d < damages && lines.size() > 4; ++d) {
        // Not the signature and version lines: those make a file no project file at all.
        const size_t at = 2 + random() % (lines.size() - 2);
        const auto where = std::ptrdiff_t(at);
        switch (random() % 6) {
        case 0:
            tell("deleted", at, lines[at]);
            touch(at);
            lines.erase(lines.begin() + where);
            origin.erase(origin.begin() + where);
            break;
        case 1:
            tell("doubled", at, lines[at]);
            touch(at);
            lines.insert(lines.begin() + where, lines[at]);
            origin.insert(origin.begin() + where, origin[at]);
            break;
        case 2:
            if (at + 1 >= lines.size())
                break;
            tell("swapped", at, lines[at]);
            touch(at);
            touch(at + 1);
            std::swap(lines[at], lines[at + 1]);
            std::swap(origin[at], origin[at + 1]);
            break;
        case 3:
            tell("cut at", at, lines[at]);
            for (size_t i = at; i < lines.size(); ++i)
                touch(i);
            lines.resize(at);
            origin.resize(at);
            break;
        case 4: {
            // The number field at a random place of the line.
            static const QRegularExpression number(QStringLiteral("-?\\d+"));
            QString line = QString::fromLatin1(lines[at]);
            QList<QRegularExpressionMatch> found;
            for (auto match = number.globalMatch(line); match.hasNext();)
                found.push_back(match.next());
            if (found.isEmpty())
                break;
            const auto& match = found[qsizetype(random() % size_t(found.size()))];
            line.replace(match.capturedStart(), match.capturedLength(),
                         QLatin1String(numbers[random() % std::size(numbers)]));
            tell("changed", at, lines[at]);
            touch(at);
            lines[at] = line.toLatin1().toStdString();
            break;
        }
        default: {
            const char* marker = markers[random() % std::size(markers)];
            tell("inserted before", at, lines[at]);
            damage.what += std::string(" ") + marker;
            lines.insert(lines.begin() + where, marker);
            origin.insert(origin.begin() + where, Damage::Inserted);
            break;
        }
        }
    }
    return damage;
}

Losses& Losses::operator+=(const Losses& other) {
    refused += other.refused;
    if (other.refused) {
        refusedBlocks += other.lostBlocks;
        refusedTables += other.lostTables;
    }
    blocks += other.blocks;
    tables += other.tables;
    lostBlocks += other.lostBlocks;
    lostTables += other.lostTables;
    silentBlocks += other.silentBlocks;
    silentTables += other.silentTables;
    silent.insert(silent.end(), other.silent.begin(), other.silent.end());
    return *this;
}

Losses Compare(const TLines& text, const Layout& layout, const Damage& damage, const TLines& saved,
               const QStringList& told, const QString& file) {
    static const QRegularExpression cellNamed(QStringLiteral("[Zz]elle (\\d+)"));
    std::set<int> namedCells;
    bool toldAll = false;
    for (const QString& message : told) {
        toldAll = toldAll || message.contains(file);
        for (auto match = cellNamed.globalMatch(message); match.hasNext();)
            namedCells.insert(match.next().captured(1).toInt());
    }
    const auto tellsCell = [&](int number) { return toldAll || namedCells.count(number) > 0; };
    Losses losses;
    losses.refused = saved.empty();
    const auto lose = [&](bool tellsIt, int& silent, const char* key) {
        if (tellsIt)
            return;
        ++silent;
        losses.silent.push_back(key);
    };
    const Layout now = ReadLayout(saved);

    // A table by its lines, each saved one matched once.
    std::vector<TLines> tables;
    for (const Span& span : now.tables)
        tables.push_back(TableLines(saved, span));
    for (const Span& span : layout.tables) {
        if (!damage.Intact(span))
            continue;
        ++losses.tables;
        const auto found = std::find(tables.begin(), tables.end(), TableLines(text, span));
        if (found != tables.end()) {
            tables.erase(found);
            continue;
        }
        ++losses.lostTables;
        lose(toldAll, losses.silentTables, "table lost");
    }

    // A block by its cell's name and its local number. A block fed by a damaged block is not
    // counted: its wire follows the source.
    for (const CellSection& cell : layout.cells) {
        if (!damage.Intact(cell.header))
            continue;
        const auto into = std::find_if(now.cells.begin(), now.cells.end(),
                                       [&](const CellSection& c) { return c.name == cell.name; });
        const bool found = into != now.cells.end();
        const bool tellsIt = tellsCell(cell.number) || (found && tellsCell(into->number));
        const auto intact = [&](uint16_t local) {
            const auto block =
                std::find_if(cell.blocks.begin(), cell.blocks.end(),
                             [local](const BlockSection& b) { return b.local == local; });
            return block == cell.blocks.end() || damage.Intact(block->lines);
        };
        for (const BlockSection& block : cell.blocks) {
            if (!damage.Intact(block.lines) ||
                !std::all_of(block.sources.begin(), block.sources.end(), intact))
                continue;
            ++losses.blocks;
            const BlockSection* kept = nullptr;
            for (size_t b = 0; found && !kept && b < into->blocks.size(); ++b) {
                if (into->blocks[b].local == block.local)
                    kept = &into->blocks[b];
            }
            if (!kept || BlockLines(saved, kept->lines) != BlockLines(text, block.lines)) {
                ++losses.lostBlocks;
                lose(tellsIt, losses.silentBlocks, kept ? "block changed" : "block lost");
            } else if (into->number != cell.number && !tellsIt) {
                // A renumbered cell's blocks carry its new number: a change to be told.
                ++losses.lostBlocks;
                lose(false, losses.silentBlocks, "block renumbered");
            }
        }
    }
    return losses;
}

} // namespace fuzz
