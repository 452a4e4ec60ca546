/*
 * Tests Settings, a file-backed store of typed values (strings and 32-bit integers) under
 * backslash-separated key paths. Each SettingsTest gets a fresh mkdtemp directory and places the
 * file one level down in conf/, so the first write must create parent directories; TearDown
 * removes the whole tree. The tests check type keeping, case-insensitive names, reload after
 * writes, merging of changes from several instances and threads over one file, nested batches,
 * byte-exact escaping of the text format, UTF-8 and code-page conversion, handling of damaged or
 * unwritable files, and the per-user store location.
 */
#include "platform/settings.h"
#include "platform/tests/sizelimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using platform::Settings;
using platform::SettingsError;
using platform::SettingsType;

namespace {

// Contains a forward slash among the backslashes. The hand-edit test expects it back verbatim in
// the section header.
const std::string kMain = "SOFTWARE\\Mirelt Electronic\\Tavrissel/plus\\MainWindow";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so pattern names the created directory afterwards.
        std::string pattern = (fs::temp_directory_path() / "tavrissel-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // conf/ is not created here. Writes must make it, and MissingValues checks that reads do
        // not.
        file_ = (dir_ / "conf" / "registry.txt").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string readFile() const {
        // Binary mode keeps CR and other bytes unaltered. A missing file yields an empty string.
        std::ifstream in(file_, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    void writeFile(const std::string& content) const {
        // Creates conf/ so hand-written content can be placed before any store exists.
        fs::create_directories(fs::path(file_).parent_path());
        std::ofstream(file_, std::ios::binary) << content;
    }

    fs::path dir_;
    std::string file_;
};

TEST_F(SettingsTest, ValuesKeepTheirTypeAndWrongTypeReadsThrow) {
    Settings store(file_);
    store.writeString(kMain, "Caption", "Tavrissel");
    store.writeInteger(kMain, "Left", -1);
    // INT32_MIN checks that the most negative value survives the text round trip.
    store.writeInteger(kMain, "Big", INT32_MIN);

    EXPECT_EQ(store.valueType(kMain, "Caption"), SettingsType::String);
    EXPECT_EQ(store.valueType(kMain, "Left"), SettingsType::Integer);
    EXPECT_EQ(store.valueType(kMain, "Missing"), SettingsType::None);
    EXPECT_EQ(store.readString(kMain, "Caption"), "Tavrissel");
    EXPECT_EQ(store.readInteger(kMain, "Left"), -1);
    EXPECT_EQ(store.readInteger(kMain, "Big"), INT32_MIN);
    EXPECT_THROW(store.readInteger(kMain, "Caption"), SettingsError);
    EXPECT_THROW(store.readString(kMain, "Left"), SettingsError);

    // A text that looks like a number stays a text after a reload, and vice versa.
    store.writeString(kMain, "Digits", "42");
    // A fresh instance loads from the file, so these checks test the saved form, not memory.
    Settings again(file_);
    EXPECT_EQ(again.valueType(kMain, "Digits"), SettingsType::String);
    EXPECT_THROW(again.readInteger(kMain, "Digits"), SettingsError);
    EXPECT_EQ(again.readInteger(kMain, "Big"), INT32_MIN);

    // Overwriting with the other type changes the type.
    store.writeInteger(kMain, "Caption", 7);
    EXPECT_EQ(store.readInteger(kMain, "Caption"), 7);
    EXPECT_THROW(store.readString(kMain, "Caption"), SettingsError);
}

TEST_F(SettingsTest, MissingValuesAndKeysAreEmptyAndReadingCreatesNothing) {
    Settings store(file_);
    // Missing values and keys come back as empty optionals instead of throwing.
    EXPECT_FALSE(store.readString(kMain, "Caption").has_value());
    EXPECT_FALSE(store.readInteger("Nothing\\Here", "X").has_value());
    EXPECT_FALSE(store.keyExists(kMain));
    EXPECT_TRUE(store.subKeys("SOFTWARE").empty());
    // Reading must not create the file or its directory.
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(store.loadProblem().empty());
}

TEST_F(SettingsTest, KeyAndValueNamesIgnoreCaseAndKeepTheirSpelling) {
    Settings store(file_);
    store.writeInteger("Software\\Mirelt\\MainWindow", "Left", 10);
    // Differs only in case from the line above, so it overwrites the same value. The key and value
    // keep their first spellings, MainWindow and Left.
    store.writeInteger("SOFTWARE\\MIRELT\\mainwindow", "LEFT", 20);
    // A key and value name with bytes above 0x7F, used below to show that case folding covers
    // those bytes too.
    store.writeString("software\\mirelt\\K\xDC"
                      "CHE",
                      "Stra\xDF"
                      "e",
                      "x");

    EXPECT_EQ(store.subKeys("SOFTWARE"), std::vector<std::string>{"Mirelt"});
    // Both keys are listed under one parent: the case variants above did not create separate keys.
    EXPECT_EQ(store.subKeys("software\\MIRELT"), (std::vector<std::string>{"MainWindow", "K\xDC"
                                                                                         "CHE"}));
    EXPECT_EQ(store.valueNames("Software\\Mirelt\\MainWindow"), std::vector<std::string>{"Left"});
    EXPECT_EQ(store.readInteger("software\\mirelt\\MAINWINDOW", "left"), 20);
    // Case folding reaches the code page's own letters.
    EXPECT_TRUE(store.keyExists("SOFTWARE\\Mirelt\\k\xFC"
                                "che"));
    EXPECT_EQ(store.readString("SOFTWARE\\Mirelt\\k\xFC"
                               "che",
                               "STRA\xDF"
                               "E"),
              "x");
}

TEST_F(SettingsTest, CreateDeleteAndEnumerate) {
    Settings store(file_);
    // Creating A\B\C also creates the missing A and A\B.
    store.createKey("A\\B\\C");
    store.createKey("A\\D");
    store.writeInteger("A\\B", "One", 1);
    store.writeString("A\\B", "Two", "2");
    store.writeInteger("A\\B\\C", "Deep", 3);

    EXPECT_TRUE(store.keyExists("A\\B\\C"));
    EXPECT_TRUE(store.keyExists("\\A\\B\\")); // separators at the ends do not matter
    EXPECT_EQ(store.subKeys("A"), (std::vector<std::string>{"B", "D"}));
    EXPECT_EQ(store.valueNames("A\\B"), (std::vector<std::string>{"One", "Two"}));

    // Deletion matches names ignoring case. The second attempt returns false because the value is
    // already gone.
    EXPECT_TRUE(store.deleteValue("A\\B", "one"));
    EXPECT_FALSE(store.deleteValue("A\\B", "One"));
    EXPECT_EQ(store.valueNames("A\\B"), std::vector<std::string>{"Two"});

    // Deleting a key takes its whole subtree, also from the file.
    EXPECT_TRUE(store.deleteKey("a\\b"));
    EXPECT_FALSE(store.keyExists("A\\B"));
    EXPECT_FALSE(store.keyExists("A\\B\\C"));
    EXPECT_FALSE(store.readInteger("A\\B\\C", "Deep").has_value());
    EXPECT_EQ(store.subKeys("A"), std::vector<std::string>{"D"});
    EXPECT_FALSE(store.deleteKey("A\\B"));
    // An empty path is refused instead of clearing the whole store.
    EXPECT_FALSE(store.deleteKey(""));

    // A reload from the file must agree with memory after the subtree deletion.
    Settings reloaded(file_);
    EXPECT_FALSE(reloaded.keyExists("A\\B"));
    EXPECT_TRUE(reloaded.keyExists("A\\D")); // an empty key persists
    // A key written again after its deletion starts empty.
    store.createKey("A\\B");
    // No values from before the deletion come back.
    EXPECT_TRUE(store.valueNames("A\\B").empty());
}

TEST_F(SettingsTest, InvalidKeyNamesAreRefused) {
    Settings store(file_);
    // Control bytes such as newline are refused in key names, and nothing is created.
    EXPECT_THROW(store.createKey("A\\Bad\nName"), SettingsError);
    EXPECT_THROW(store.writeInteger(std::string("A\\x\x01y"), "V", 1), SettingsError);
    EXPECT_FALSE(store.keyExists("A\\Bad\nName"));
}

TEST_F(SettingsTest, TwoStoresOverOneFileSeeEachOthersChanges) {
    Settings first(file_);
    Settings second(file_);
    first.writeInteger(kMain, "Left", 5);
    // Each write merges with the current file instead of saving only this instance's memory.
    second.writeInteger(kMain, "Top", 6); // must not drop "Left"
    first.writeString("Other", "Name", "x");

    EXPECT_EQ(second.readInteger(kMain, "Left"), 5);
    EXPECT_EQ(second.readString("Other", "Name"), "x");
    Settings third(file_);
    EXPECT_EQ(third.readInteger(kMain, "Left"), 5);
    EXPECT_EQ(third.readInteger(kMain, "Top"), 6);
    EXPECT_EQ(third.readString("Other", "Name"), "x");

    // Deletions propagate too: first sees that Other is gone without reloading.
    second.deleteKey("Other");
    EXPECT_FALSE(first.keyExists("Other"));
}

TEST_F(SettingsTest, ConcurrentWritersLoseNoChange) {
    constexpr int kPerWriter = 40;
    // Writers a and b use their own instances. Threads c and d share one instance, so locking is
    // exercised both between instances and inside one instance.
    auto writer = [this](const std::string& prefix) {
        Settings own(file_); // a second instance: its own memory and its own lock
        for (int i = 0; i < kPerWriter; ++i)
            own.writeInteger("Race", prefix + std::to_string(i), i);
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    Settings shared(file_);
    std::thread c([&] {
        for (int i = 0; i < kPerWriter; ++i)
            shared.writeInteger("Race", "c" + std::to_string(i), i);
    });
    std::thread d([&] {
        for (int i = 0; i < kPerWriter; ++i)
            shared.writeInteger("Race", "d" + std::to_string(i), i);
    });
    a.join();
    b.join();
    c.join();
    d.join();

    Settings check(file_);
    // 4 writers × 40 values = 160 names, so no write may be lost.
    EXPECT_EQ(check.valueNames("Race").size(), 4u * kPerWriter);
    for (const char* prefix : {"a", "b", "c", "d"})
        EXPECT_EQ(check.readInteger("Race", std::string(prefix) + "39"), 39) << prefix;
}

TEST_F(SettingsTest, BatchWritesOnceAtItsEndAndKeepsOthersChanges) {
    Settings store(file_);
    store.writeInteger(kMain, "Left", 1);
    store.writeInteger(kMain, "Gone", 1);

    store.beginBatch();
    // Two begins need two ends before anything is written.
    store.beginBatch(); // nested: only the outermost end writes
    store.writeInteger(kMain, "Left", 2);
    store.writeString(kMain, "Caption", "neu");
    EXPECT_TRUE(store.deleteValue(kMain, "Gone"));
    EXPECT_FALSE(store.deleteValue(kMain, "Gone"));
    store.createKey("Empty\\Key");
    // This store sees its changes at once; the file does not have them yet.
    EXPECT_EQ(store.readInteger(kMain, "Left"), 2);
    EXPECT_EQ(store.valueType(kMain, "Gone"), SettingsType::None);
    // A fresh instance reads the file, which still holds the pre-batch value 1.
    EXPECT_EQ(Settings(file_).readInteger(kMain, "Left"), 1);

    // Another instance writes meanwhile; the batch must not wipe that out.
    Settings other(file_);
    other.writeInteger(kMain, "Top", 7);
    other.writeInteger(kMain, "Left", 3);
    // This inner end writes nothing: the file still has other's 3.
    store.endBatch();
    EXPECT_EQ(Settings(file_).readInteger(kMain, "Left"), 3) << "still batched";
    // The outermost end merges with the file. The batch's Left = 2 replaces other's 3, while
    // other's Top = 7 is kept and Gone stays deleted.
    store.endBatch();

    Settings check(file_);
    EXPECT_EQ(check.readInteger(kMain, "Left"), 2);
    EXPECT_EQ(check.readString(kMain, "Caption"), "neu");
    EXPECT_EQ(check.readInteger(kMain, "Top"), 7);
    EXPECT_EQ(check.valueType(kMain, "Gone"), SettingsType::None);
    EXPECT_TRUE(check.keyExists("Empty\\Key"));
    // After the batch the store follows the file again.
    other.writeInteger(kMain, "Top", 8);
    // After the batch, reads pick up another instance's new value again.
    EXPECT_EQ(store.readInteger(kMain, "Top"), 8);
}

TEST_F(SettingsTest, FailedBatchThrowsAtItsEndAndDropsItsChanges) {
    fs::create_directories(dir_);
    // A plain file named blocker stands where the store's directory would have to be.
    std::ofstream(dir_ / "blocker") << "x";
    Settings store((dir_ / "blocker" / "registry.txt").string());
    store.beginBatch();
    store.writeInteger(kMain, "Left", 5);
    EXPECT_EQ(store.readInteger(kMain, "Left"), 5);
    EXPECT_THROW(store.endBatch(), SettingsError);
    // The failed end throws and rolls the batch's changes out of memory.
    EXPECT_FALSE(store.readInteger(kMain, "Left").has_value());
    store.endBatch(); // no batch open: nothing happens
}

TEST_F(SettingsTest, WritingLeavesNoTemporaryFiles) {
    Settings store(file_);
    for (int i = 0; i < 20; ++i)
        store.writeInteger("Key", "V" + std::to_string(i), i);
    store.deleteKey("Key");
    store.writeString("Key", "Last", "x");

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(file_).parent_path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the store file and its .lock remain after many writes and a key deletion. The lock file
    // is left in place.
    EXPECT_EQ(names, (std::vector<std::string>{"registry.txt", "registry.txt.lock"}));
}

TEST_F(SettingsTest, AnyByteStringRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Strings with every byte value, CR and LF, quotes, backslashes, text that looks like the
    // integer syntax, trailing spaces, an embedded NUL, and high bytes.
    const std::string tricky[] = {all,
                                  "",
                                  "line one\r\nline two\n",
                                  "\"quoted\" \\x41 not an escape \\",
                                  "=integer:5",
                                  "trailing spaces   ",
                                  std::string("nul\0inside", 10),
                                  "M\xFC"
                                  "ller \x80 \x81\x8D\x8F\x90\x9D \xFF"};
    {
        // The store is scoped so it is destroyed before the reload below.
        Settings store(file_);
        int i = 0;
        for (const auto& text : tricky) {
            store.writeString("Bytes", "Value" + std::to_string(i++), text);
            // i was already advanced by the Value name, so text k is stored with integer k + 1;
            // the first string gets 1. The read loop advances i the same way before comparing.
            store.writeInteger("Names", text, i); // value names may hold any byte too
        }
    }
    Settings reloaded(file_);
    EXPECT_TRUE(reloaded.loadProblem().empty()) << reloaded.loadProblem();
    int i = 0;
    for (const auto& text : tricky) {
        EXPECT_EQ(reloaded.readString("Bytes", "Value" + std::to_string(i++)), text);
        EXPECT_EQ(reloaded.readInteger("Names", text), i);
    }
    // The file stays line-oriented text: control bytes never appear raw in it.
    std::string content = readFile();
    // Only bytes 0x20 and above, plus LF, may appear, so every other control byte, CR included,
    // must be escaped.
    for (char c : content) {
        auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || c == '\n') << int(byte);
    }
}

TEST_F(SettingsTest, FileIsReadableTextThatCanBeEditedByHand) {
    // Content with a UTF-8 byte-order mark, CRLF endings, spaces around "=", comment lines
    // starting with ";" and "#", blank lines, and trailing whitespace after a header. All of it
    // must load without a problem being reported.
    writeFile("\xEF\xBB\xBF; settings\r\n"
              "[SOFTWARE\\Mirelt Electronic\\Tavrissel/plus\\Simulator]\r\n"
              "  \"COM\" = integer:2\r\n"
              "\"Name\"=\"K\xC3\xBC"
              "che \xE2\x82\xAC \xE6\x97\xA5\"\n"
              "\n"
              "# comment\n"
              "[Empty] \t\r\n");
    Settings store(file_);
    EXPECT_TRUE(store.loadProblem().empty()) << store.loadProblem();
    const std::string sim = "SOFTWARE\\Mirelt Electronic\\Tavrissel/plus\\Simulator";
    EXPECT_EQ(store.readInteger(sim, "COM"), 2);
    // UTF-8 in the file becomes Windows-1252; a character the code page lacks becomes "?".
    EXPECT_EQ(store.readString(sim, "Name"), "K\xFC"
                                             "che \x80 ?");
    EXPECT_TRUE(store.keyExists("Empty"));

    // Rewriting normalises the file to LF line ends and no spaces around "=". The Name line, whose
    // text has a character without a code-page equivalent, must be kept byte for byte.
    store.writeInteger(sim, "COM", 3);
    std::string content = readFile();
    EXPECT_NE(content.find("[SOFTWARE\\Mirelt Electronic\\Tavrissel/plus\\Simulator]\n"),
              std::string::npos);
    EXPECT_NE(content.find("\"COM\"=integer:3\n"), std::string::npos);
    // The value keeps the character without a code.
    EXPECT_NE(content.find("\"Name\"=\"K\xC3\xBC"
                           "che \xE2\x82\xAC \xE6\x97\xA5\"\n"),
              std::string::npos);
}

TEST_F(SettingsTest, TextValuesKeepEveryCharacter) {
    // "Ё" ends in a byte that stands alone for an unassigned byte's character.
    const std::string name = "/home/u/Pr\xC3\xBC"
                             "fung/\xD0\x96\xD1\x83\xD0\xBA\xE2\x82\xAC \xD0\x81.bas";
    {
        Settings store(file_);
        // writeText stores the UTF-8 text as given. readString returns it converted to the code
        // page, with "?" for characters it lacks.
        store.writeText(kMain, "File1", name);
        // The byte 0x81 has no UTF-8 form of its own here, so the file holds it as a \x81 escape.
        store.writeString(kMain, "Old", "Pr\xFC\x81");
        store.writeText(kMain, "Broken",
                        "a\xFC"
                        "b");
    }
    EXPECT_NE(readFile().find(name), std::string::npos);
    EXPECT_NE(readFile().find("\"Old\"=\"Pr\xC3\xBC\\x81\"\n"), std::string::npos);
    Settings store(file_);
    EXPECT_EQ(store.readText(kMain, "File1"), name);
    EXPECT_EQ(store.readString(kMain, "File1"), "/home/u/Pr\xFC"
                                                "fung/???\x80 ?.bas");
    // Both kinds of access share the value.
    EXPECT_EQ(store.readText(kMain, "Old"), "Pr\xC3\xBC\xC2\x81");
    // Invalid UTF-8 stored through writeText reads back with "?" in place of the bad byte.
    EXPECT_EQ(store.readText(kMain, "Broken"), "a?b");
}

TEST_F(SettingsTest, DamagedFileGivesMessageAndDefaultsAndIsKept) {
    // Each entry breaks one rule: a bad or overflowing integer, an unterminated string, an unknown
    // escape, text after a value, a value before any section, an unclosed header, a stray line,
    // and binary bytes.
    const std::string damaged[] = {
        "[A]\n\"V\"=integer:12x\n",
        "[A]\n\"V\"=integer:99999999999\n",
        "[A]\n\"V\"=\"unterminated\n",
        "[A]\n\"V\"=\"bad \\q escape\"\n",
        "[A]\n\"V\"=\"ok\" trailing\n",
        "\"V\"=integer:1\n",
        "[A\n",
        "garbage line\n",
        std::string("[A]\n\0\0\0\xFF\xFE", 10),
    };
    for (const auto& content : damaged) {
        writeFile(content);
        Settings store(file_);
        // The message must name the file and contain the word Zeile. The key A must be missing, so
        // no part of a damaged file is loaded.
        EXPECT_NE(store.loadProblem().find("registry.txt"), std::string::npos) << content;
        EXPECT_NE(store.loadProblem().find("Zeile"), std::string::npos) << content;
        EXPECT_FALSE(store.keyExists("A")) << content;

        // The first write keeps the damaged file aside instead of overwriting it.
        store.writeInteger("B", "V", 1);
        std::ifstream kept(file_ + ".damaged", std::ios::binary);
        std::stringstream keptContent;
        keptContent << kept.rdbuf();
        EXPECT_EQ(keptContent.str(), content);
        Settings after(file_);
        EXPECT_TRUE(after.loadProblem().empty());
        EXPECT_EQ(after.readInteger("B", "V"), 1);
        // Removing the file lets the next entry start from its own damaged content.
        fs::remove(file_);
    }
}

TEST_F(SettingsTest, UnwritableStoreThrows) {
    fs::create_directories(dir_ / "blocker");
    std::ofstream(dir_ / "blocker" / "file") << "x";
    // The store's directory would have to be below a plain file.
    Settings store((dir_ / "blocker" / "file" / "registry.txt").string());
    EXPECT_THROW(store.writeInteger("A", "V", 1), SettingsError);
    // A failed write leaves nothing behind in memory.
    EXPECT_FALSE(store.keyExists("A"));
}

TEST_F(SettingsTest, AFailedWriteNamesTheSettingsFile) {
    Settings store(file_);
    store.writeInteger("A", "V", 1);
    // a disk that fills up while the new content is written
    TSizeLimit limit(10);
    try {
        store.writeInteger("A", "W", 2);
        ADD_FAILURE() << "the write did not fail";
    } catch (const SettingsError& error) {
        const std::string text = error.what();
        // rfind from position 0 tests a prefix: the message must start with the settings file
        // path. It must not expose the temporary file's name.
        EXPECT_EQ(text.rfind(file_ + " kann nicht geschrieben werden: ", 0), 0u) << text;
        EXPECT_EQ(text.find(".tmp"), std::string::npos) << text;
    }
}

TEST(SettingsUserStore, LivesInTheConfigurationDirectory) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An XDG_CONFIG_HOME that is unset or not absolute is ignored, falling back to $HOME/.config.
    std::string base = config && config[0] == '/' ? std::string(config)
                                                  : std::string(home ? home : "") + "/.config";
    EXPECT_EQ(Settings::user().filePath(), base + "/tavrissel/registry.txt");
    // user() returns the same instance on every call.
    EXPECT_EQ(&Settings::user(), &Settings::user());
}

} // namespace
