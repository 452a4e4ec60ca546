// What the damage harness takes for told, refused, lost and renamed.
#include <gtest/gtest.h>

#include <numeric>

#include "bench/model/project_sections.h"

namespace {

TLines Project(const std::string& cell, const std::string& name, bool second = true) {
    TLines lines = {"MIRELT Tavrissel plus - project file",
                    "Version=1.0",
                    "1",
                    "",
                    "#CELL_START",
                    "ID=" + cell,
                    "NAME=" + name,
                    "",
                    "#BLOCK_START",
                    "TextBlock",
                    "ID=" + std::to_string(std::stoi(cell) * 65536 + 1),
                    "10,10,60,30",
                    "eins",
                    "#BLOCK_END",
                    ""};
    if (second) {
        lines.insert(lines.end(), {"#BLOCK_START", "TextBlock",
                                   "ID=" + std::to_string(std::stoi(cell) * 65536 + 2),
                                   "10,50,60,70", "zwei", "#BLOCK_END", ""});
    }
    lines.insert(lines.end(), {"#CELL_END", ""});
    return lines;
}

fuzz::Damage Undamaged(const TLines& text) {
    fuzz::Damage damage{text,
                        std::vector<size_t>(text.size()),
                        std::vector<bool>(text.size()),
                        std::vector<bool>(text.size()),
                        {},
                        {}};
    std::iota(damage.origin.begin(), damage.origin.end(), size_t(0));
    return damage;
}

// A damaged text built piece by piece: lines of the text, each from its place, and inserted
// lines.
struct Pieces {
    fuzz::Damage damage;
    Pieces& Keep(const TLines& text, size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
            Add(text[i], i);
        return *this;
    }
    Pieces& Insert(const TLines& lines) {
        for (const std::string& line : lines)
            Add(line, fuzz::Damage::Inserted);
        return *this;
    }
    void Add(const std::string& line, size_t origin) {
        damage.lines.push_back(line);
        damage.origin.push_back(origin);
        damage.loneCr.push_back(false);
        damage.touched.resize(std::max(damage.touched.size(), origin + 1));
    }
};

// The cell section of a project of one cell, from its start marker to its end marker.
TLines CellOf(const TLines& project) {
    const auto start = std::find(project.begin(), project.end(), "#CELL_START");
    return TLines(start, std::find(start, project.end(), "#CELL_END") + 1);
}

size_t Find(const TLines& lines, const char* line) {
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

fuzz::Losses Compare(const TLines& saved, const QStringList& messages) {
    const TLines text = Project("1", "Ziel");
    return fuzz::Compare(text, fuzz::ReadLayout(text), Undamaged(text), saved, messages);
}

TEST(ProjectSections, ToldRefusedLostAndRenamed) {
    const QString file = QStringLiteral("/tmp/eins.mtp");
    // Only the Part's refusals, for this file.
    EXPECT_EQ(fuzz::RefusalOf(QString::fromUtf8("/tmp/eins.mtp ist keine g\xC3\xBCltige "
                                                "Projektdatei!"),
                              file),
              fuzz::Refusal::NoProject);
    EXPECT_EQ(fuzz::RefusalOf(QStringLiteral("Falscher Zellenbeginn in /tmp/eins.mtp:\rx"), file),
              fuzz::Refusal::CellStart);
    EXPECT_EQ(fuzz::RefusalOf(QStringLiteral("Falsche Zellen-ID in /tmp/eins.mtp!"), file),
              fuzz::Refusal::CellId);
    EXPECT_EQ(fuzz::RefusalOf(QStringLiteral("Falsche Zellen-ID in /tmp/eins.mtp! Die Zelle "
                                             "erh\u00e4lt die Nummer 2."),
                              file),
              fuzz::Refusal::None);

    // A cell by the first "Zelle N" of a message, not by a quoted line or a later item.
    const fuzz::Told told({QStringLiteral("Fehlendes #CELL_END in /tmp/eins.mtp!"),
                           QStringLiteral("Falscher Blockbeginn in Zeile:\rNAME=Zelle 3"),
                           QStringLiteral("In Zelle 5 wurde beim Lesen ausgebessert:\rBlock 1 "
                                          "aus Zelle 7"),
                           QStringLiteral("Zelle 2 ist doppelt vorhanden und erh\u00e4lt die "
                                          "Nummer 9."),
                           QStringLiteral("Tabelle 10 (ohne Namen)")});
    EXPECT_TRUE(told.Cell(5));
    for (const int cell : {3, 4, 7, 9})
        EXPECT_FALSE(told.Cell(cell)) << cell;
    EXPECT_TRUE(told.Cell(9, 2));
    EXPECT_FALSE(told.Cell(9, 6));
    EXPECT_TRUE(told.Table("Tabelle 10"));
    EXPECT_FALSE(told.Table("Tabelle 1"));

    // A lost block is told by a message that names its cell, not by one that names the file.
    const TLines lost = Project("1", "Ziel", false);
    EXPECT_EQ(Compare(lost, {QStringLiteral("Fehlendes #CELL_END in /tmp/eins.mtp!")}).silentBlocks,
              1);
    const fuzz::Losses told1 =
        Compare(lost, {QStringLiteral("In Zelle 1 wurde beim Lesen ausgebessert:\rBlock 2")});
    EXPECT_EQ(told1.lostBlocks, 1);
    EXPECT_EQ(told1.silentBlocks, 0);

    // A cell renumbered and renamed is found by its blocks; the change needs a message.
    const TLines moved = Project("2", "Ziel 2");
    const fuzz::Losses silent = Compare(moved, {});
    EXPECT_EQ(silent.lostBlocks, 0);
    EXPECT_EQ(silent.silentRenamed, 1);
    EXPECT_EQ(Compare(moved, {QStringLiteral("Zelle 1 ist doppelt vorhanden und erh\u00e4lt die "
                                             "Nummer 2 und den Namen \"Ziel 2\".")})
                  .silentRenamed,
              0);

    // A block moved into another cell under a new number is told by a message naming its
    // number line.
    TLines elsewhere = Project("1", "Ziel", false);
    const TLines other = CellOf(Project("2", "Zelle 2"));
    elsewhere.insert(elsewhere.end(), other.begin(), other.end());
    EXPECT_EQ(Compare(elsewhere, {QString::fromUtf8("Beim Lesen von Zelle 2:\rUng\xC3\xBCltige "
                                                    "Block-ID: ID=65538! Der Block erh\xC3\xA4lt "
                                                    "die Nummer 2 in Zelle 2.")})
                  .silentBlocks,
              0);
    EXPECT_EQ(
        Compare(elsewhere, {QStringLiteral("Beim Lesen von Zelle 2:\rID=655380")}).silentBlocks, 1);

    // Nothing of a refused file is lost.
    const fuzz::Losses refused = Compare({}, {});
    EXPECT_EQ(refused.refused, 1);
    EXPECT_EQ(refused.refusedBlocks, 2);
    EXPECT_EQ(refused.lostBlocks, 0);
}

// A cell renumbered and renamed is paired with its cell by the blocks the text gave it, also
// where the damaged text holds them otherwise.
TEST(ProjectSections, PairsARenumberedCellByItsBlocks) {
    const TLines text = Project("1", "Ziel", false);
    const size_t start = Find(text, "#CELL_START"), block = Find(text, "#BLOCK_START");
    const TLines cell = CellOf(text);
    const auto project = [&](std::initializer_list<std::pair<const char*, const char*>> cells) {
        TLines lines(text.begin(), text.begin() + std::ptrdiff_t(start));
        for (const auto& [number, name] : cells) {
            const TLines c = CellOf(Project(number, name, false));
            lines.insert(lines.end(), c.begin(), c.end());
        }
        return lines;
    };
    const auto lost = [&](const Pieces& damaged, const TLines& saved, const QStringList& told) {
        return fuzz::Compare(text, fuzz::ReadLayout(text), damaged.damage, saved, told).lostBlocks;
    };
    const QString renumbered = QStringLiteral("Programmzelle 1 ist doppelt vorhanden und "
                                              "erh\u00e4lt die Nummer %1 und den Namen \"Zelle "
                                              "%1\".");
    // The cell copied before itself, its block's alias doubled: the copy keeps the number.
    Pieces doubled;
    doubled.Keep(text, 0, start).Insert(cell).Keep(text, start, block + 2);
    doubled.Keep(text, block + 1, text.size());
    EXPECT_EQ(lost(doubled, project({{"1", "Ziel"}, {"2", "Zelle 2"}}),
                   {QStringLiteral("Beim Lesen von Zelle 2 (2 Meldungen):\rBlock 1 in Zelle 2: "
                                   "\u00fcberz\u00e4hliges TextBlock \u00fcbergangen!\r") +
                    renumbered.arg(2)}),
              0);
    // The cell copied before itself and into itself before its block: the copy in it is read
    // behind it.
    Pieces nested;
    nested.Keep(text, 0, start).Insert(cell).Keep(text, start, block).Insert(cell);
    nested.Keep(text, block, text.size());
    EXPECT_EQ(lost(nested, project({{"1", "Ziel"}, {"2", "Zelle 2"}, {"3", "Zelle 3"}}),
                   {QStringLiteral("Beim Lesen von Zelle 2 (2 Meldungen):\r") + renumbered.arg(2) +
                        QStringLiteral("\rDie Programmzelle 3 stand in Zelle 2 und wurde dahinter "
                                       "gelesen!"),
                    renumbered.arg(3)}),
              0);
}

} // namespace
