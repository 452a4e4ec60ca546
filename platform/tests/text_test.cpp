/*
 * Checks the Windows-1252 conversions of platform/text.h and their Qt counterparts. Every byte
 * must map to its own code point and back. Characters without a code and malformed UTF-8 must turn
 * into question marks without reading past the input, and case folding must cover the code page's
 * own letters. allBytes supplies all 256 byte values in order, so a position in its result equals
 * the byte stored there, which the round-trip tests at both levels rely on.
 */
#include "platform/qt/ansi.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform;

namespace {

std::string allBytes() {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    return all;
}

TEST(Windows1252Text, EveryByteMapsToItsOwnCodePointAndBack) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        char32_t cp = Windows1252ToUnicode(static_cast<unsigned char>(b));
        // insert reports false when an earlier byte already gave this code point, which would make
        // the mapping many-to-one.
        EXPECT_TRUE(seen.insert(cp).second)
            << "byte " << b << " shares U+" << std::hex << uint32_t(cp);
        EXPECT_EQ(UnicodeToWindows1252(cp), static_cast<unsigned char>(b)) << b;
        EXPECT_TRUE(HasWindows1252Code(cp));
    }
    const std::string all = allBytes();
    // All 256 bytes sent through UTF-8 and back must come out unchanged.
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

TEST(Windows1252Text, HighControlRangeUsesTheCodePagesCharacters) {
    EXPECT_EQ(Windows1252ToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(Windows1252ToUtf8("\x84"), "\xE2\x80\x9E"); // low double quote
    EXPECT_EQ(Windows1252ToUtf8("\x8A"), "\xC5\xA0");     // S with caron
    EXPECT_EQ(Windows1252ToUtf8("\x99"), "\xE2\x84\xA2"); // trade mark
    EXPECT_EQ(Windows1252ToUtf8("\x9F"), "\xC5\xB8");     // Y with diaeresis
    // Bytes above 0x9F are their own code points, all below 0x800, so each one gives two UTF-8
    // bytes.
    EXPECT_EQ(Windows1252ToUtf8("\xFC\xDF"), "\xC3\xBC\xC3\x9F");
    // The five unassigned bytes stand for the C1 controls of the same number.
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(Windows1252ToUnicode(b), char32_t(b));
        EXPECT_EQ(UnicodeToWindows1252(char32_t(b)), b);
    }
    // The other C1 controls have no code: their bytes mean other characters.
    for (char32_t cp : {0x80, 0x82, 0x8A, 0x9F})
        EXPECT_FALSE(HasWindows1252Code(cp)) << std::hex << uint32_t(cp);
    EXPECT_EQ(UnicodeToWindows1252(0x20AC), 0x80);
    EXPECT_EQ(UnicodeToWindows1252(0x0178), 0x9F);
}

TEST(Windows1252Text, CharactersWithoutCodeBecomeQuestionMarks) {
    EXPECT_FALSE(HasWindows1252Code(0x0100));
    EXPECT_FALSE(HasWindows1252Code(0x65E5));
    EXPECT_FALSE(HasWindows1252Code(0x1F600));
    // The literal is split because a hex escape would otherwise take the following b as another
    // hex digit; the later split literals avoid the same thing.
    EXPECT_EQ(Utf8ToWindows1252("a\xE6\x97\xA5"
                                "b"),
              "a?b");                                        // one per character
    EXPECT_EQ(Utf8ToWindows1252("\xF0\x9F\x98\x80!"), "?!"); // outside the basic plane
    // A code point of 0x80 decodes fine but has no byte in the code page, while 0x81 is one of the
    // free bytes and maps to itself.
    EXPECT_EQ(Utf8ToWindows1252("\xC2\x80"), "?");           // U+0080 has no code
    EXPECT_EQ(Utf8ToWindows1252("\xC2\x81"), "\x81");
}

TEST(Windows1252Text, MalformedUtf8NeverOverrunsAndGivesQuestionMarks) {
    // 0x80 is not a lead byte, so it is consumed alone and gives one question mark.
    EXPECT_EQ(Utf8ToWindows1252("\x80x"), "?x");              // stray continuation byte
    EXPECT_EQ(Utf8ToWindows1252("\xE2\x82"), "?");            // cut at the end
    EXPECT_EQ(Utf8ToWindows1252("\xE2\x82x"), "?x");          // cut inside the text
    // 0xC0 is not an accepted lead, so each of the two bytes gives its own question mark.
    EXPECT_EQ(Utf8ToWindows1252("\xC0\xBC"), "??");           // overlong '<'
    // After 0xED the second byte must be at most 0x9F. 0xA0 fails, which leaves the lead alone and
    // two stray continuation bytes.
    EXPECT_EQ(Utf8ToWindows1252("\xED\xA0\x80"), "???");      // surrogate
    // After 0xF4 the second byte must be at most 0x8F, so 0x90 breaks the sequence and all four
    // bytes stand alone.
    EXPECT_EQ(Utf8ToWindows1252("\xF4\x90\x80\x80"), "????"); // beyond U+10FFFF
    EXPECT_EQ(Utf8ToWindows1252("\xFF\xFE"), "??");
    // The constructor that takes a length keeps the NUL, which passes through like any byte below
    // 0x80.
    EXPECT_EQ(Utf8ToWindows1252(std::string("a\0b", 3)), std::string("a\0b", 3));
    // Kept as UTF-8, the same sequences give the same question marks.
    EXPECT_EQ(ValidUtf8("\xD0\x96\xE2\x82x\xED\xA0\x80\xF0\x9F\x98\x80"),
              "\xD0\x96?x???\xF0\x9F\x98\x80");
}

TEST(Windows1252Text, CaseFoldingCoversTheCodePagesLetters) {
    EXPECT_TRUE(EqualNoCase("MainWindow", "MAINWINDOW"));
    EXPECT_TRUE(EqualNoCase("k\xFC"
                            "che",
                            "K\xDC"
                            "CHE"));
    // Lower-case bytes are on the left and capitals on the right: 0x9A, 0x9C and 0x9E fold down by
    // 0x10, and 0xFF folds to 0x9F.
    EXPECT_TRUE(EqualNoCase("\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"));
    EXPECT_FALSE(EqualNoCase("\xF7", "\xD7")); // division and multiplication signs differ
    EXPECT_FALSE(EqualNoCase("a", "ab"));
    // These differ by 0x20, like a and A, yet only letters are folded.
    EXPECT_FALSE(EqualNoCase("[", "{"));
}

TEST(AnsiQt, QStringRoundTripsEveryByte) {
    const std::string all = allBytes();
    QString text = AnsiToQString(all);
    // There is one QChar per byte, so positions match the byte values.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0xFC), QChar(0xFC));
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0x81), QChar(0x81));
    EXPECT_EQ(QStringToAnsi(text), all);
    EXPECT_EQ(QStringToAnsiBytes(text), QByteArray(all.data(), 256));
    EXPECT_EQ(AnsiToQString(QByteArray("Gr\xF6\xDF"
                                       "e")),
              QString::fromUtf8("Größe"));
}

TEST(AnsiQt, UnmappableCharactersBecomeOneQuestionMarkEach) {
    QString text = QString::fromUtf8("x\xE6\x97\xA5\xF0\x9F\x98\x80\xE2\x82\xACy");
    EXPECT_EQ(QStringToAnsi(text), "x??\x80y");
    QString lone;
    // A high surrogate with no low one after it has no code point, so it cannot be mapped.
    lone.append(QChar(0xD800)).append(QChar('a'));
    EXPECT_EQ(QStringToAnsiBytes(lone), QByteArray("?a"));
    EXPECT_TRUE(IsAnsiCharacter(QChar(0xFC)));
    EXPECT_TRUE(IsAnsiCharacter(QChar(0x20AC)));
    EXPECT_FALSE(IsAnsiCharacter(QChar(0x0100)));
    EXPECT_FALSE(IsAnsiCharacter(QChar(0xD800)));
}

} // namespace
