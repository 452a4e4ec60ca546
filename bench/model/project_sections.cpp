#include "bench/model/project_sections.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <optional>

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

bool IsWireLine(const std::string& line) {
    return line.starts_with("IN") && line.find('=') == 4;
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
            for (size_t w = i + FirstWireLine; w < block.lines.last && IsWireLine(lines[w]); ++w)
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
    for (std::string& line : block) {
        if (line.starts_with("ID=")) {
            line = "ID=" + local(NumberBehind(line, 3));
        } else if (IsWireLine(line)) {
            const size_t comma = std::min(line.find(','), line.size());
            line = line.substr(0, 5) + local(NumberBehind(line, 5)) + line.substr(comma);
        }
    }
    return block;
}

std::optional<Span> Damage::Intact(const Span& span) const {
    if (std::any_of(touched.begin() + std::ptrdiff_t(span.first),
                    touched.begin() + std::ptrdiff_t(span.last + 1), [](bool t) { return t; }))
        return std::nullopt;
    // Line by line from where the first stands, each once or twice; the section's lines lie
    // between the last copy of its start marker and the first copy of its end marker.
    size_t at = size_t(std::find(origin.begin(), origin.end(), span.first) - origin.begin());
    size_t first = at;
    for (size_t line = span.first;; ++line, ++at) {
        if (at >= origin.size() || origin[at] != line)
            return std::nullopt;
        if (line == span.last)
            return Span{first, at};
        if (at + 1 < origin.size() && origin[at + 1] == line)
            ++at;
        if (line == span.first)
            first = at;
    }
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
    return *this;
}

namespace {

// What the messages of an open name: the file, cells, and blocks with their cells.
struct Told {
    bool file = false;
    std::set<int> cells;
    std::set<std::pair<int, int>> blocks;

    Told(const QStringList& messages, const QString& fileName) {
        static const QRegularExpression cell(QStringLiteral("[Zz]elle (\\d+)")),
            block(QStringLiteral("(?:Block|Nummer) (\\d+)(?=,| in Zelle)"));
        for (const QString& message : messages) {
            file = file || message.contains(fileName);
            const QRegularExpressionMatch named = cell.match(message);
            if (!named.hasMatch())
                continue;
            const int number = named.captured(1).toInt();
            cells.insert(number);
            for (auto match = block.globalMatch(message); match.hasNext();)
                blocks.emplace(number, match.next().captured(1).toInt());
        }
    }
    bool Cell(int number) const { return file || cells.count(number) > 0; }
    bool Block(int cell, int local) const { return file || blocks.count({cell, local}) > 0; }
};

} // namespace

Losses Compare(const TLines& text, const Layout& layout, const Damage& damage, const TLines& saved,
               const QStringList& messages, const QString& file) {
    const Told told(messages, file);
    Losses losses;
    losses.refused = saved.empty();
    const auto lose = [&](bool tellsIt, int& lost, int& silent, const char* key) {
        ++lost;
        if (tellsIt)
            return;
        ++silent;
        losses.silent.insert(key);
    };
    const Layout now = ReadLayout(saved);

    // A table by its lines, each saved one matched once.
    std::vector<TLines> tables;
    for (const Span& span : now.tables)
        tables.push_back(TableLines(saved, span));
    for (const Span& span : layout.tables) {
        const std::optional<Span> there = damage.Intact(span);
        if (!there)
            continue;
        ++losses.tables;
        auto found = std::find(tables.begin(), tables.end(), TableLines(text, span));
        if (found == tables.end())
            found = std::find(tables.begin(), tables.end(), TableLines(damage.lines, *there));
        if (found != tables.end())
            tables.erase(found);
        else
            lose(told.file, losses.lostTables, losses.silentTables, "table lost");
    }

    // A block by its cell's name and its number in the cell. A block fed by a damaged block is
    // not counted: its wire follows the source.
    for (const CellSection& cell : layout.cells) {
        if (!damage.Intact(cell.header))
            continue;
        const auto into = std::find_if(now.cells.begin(), now.cells.end(),
                                       [&](const CellSection& c) { return c.name == cell.name; });
        const int number = into != now.cells.end() ? into->number : cell.number;
        const auto intact = [&](uint16_t local) {
            const auto source =
                std::find_if(cell.blocks.begin(), cell.blocks.end(),
                             [local](const BlockSection& b) { return b.local == local; });
            return source == cell.blocks.end() || damage.Intact(source->lines);
        };
        for (const BlockSection& block : cell.blocks) {
            const std::optional<Span> there = damage.Intact(block.lines);
            if (!there || !std::all_of(block.sources.begin(), block.sources.end(), intact))
                continue;
            ++losses.blocks;
            const BlockSection* kept = nullptr;
            for (size_t b = 0; into != now.cells.end() && !kept && b < into->blocks.size(); ++b) {
                if (into->blocks[b].local == block.local)
                    kept = &into->blocks[b];
            }
            const bool tellsIt =
                told.Block(cell.number, block.local) || told.Block(number, block.local);
            if (!kept) {
                lose(tellsIt, losses.lostBlocks, losses.silentBlocks, "block lost");
                continue;
            }
            const TLines lines = BlockLines(saved, kept->lines);
            if (lines != BlockLines(text, block.lines) && lines != BlockLines(damage.lines, *there))
                lose(tellsIt, losses.lostBlocks, losses.silentBlocks, "block changed");
            else if (number != cell.number && !told.Cell(cell.number) && !told.Cell(number))
                // A renumbered cell's blocks carry its new number, a change to be told.
                lose(false, losses.lostBlocks, losses.silentBlocks, "block renumbered");
        }
    }
    return losses;
}

} // namespace fuzz
