/*
 * Loads the assembler and BASIC sections of a token file into two keyword tables, and scans one
 * line at a time into highlight tokens for the editor's syntax callback. Each table keeps, per
 * first character, one string of words ending in blanks, and lookups search it for a whole word.
 * Both scanners share the helpers in the anonymous namespace, and each returns whether text
 * remains behind the token it found.
 */
#include "basic/editors/keywords.h"

#include "platform/linereader.h"
#include "platform/qt/ansi.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/failure.h"
#include "platform/system.h"

#include <cstring>
#include <stdexcept>

namespace harvel {

namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsWordStart(char c) {
    return IsLetter(c) || c == '_';
}
bool IsWordChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '#';
}
bool IsBinDigit(char c) {
    return c == '0' || c == '1';
}
bool IsOctDigit(char c) {
    return c >= '0' && c <= '7';
}
bool IsHexDigit(char c) {
    c = Upper(c);
    return IsDigit(c) || (c >= 'A' && c <= 'F');
}
bool IsSymbol(char c) {
    // '\0' is excluded because strchr also finds the terminator of its string.
    return c != '\0' && std::strchr("$%&()*+,-./:;=@[]", c) != nullptr;
}

// Runs of characters of one class, bounded by the line's length.
template <class Pred> int Run(const char* s, int i, int len, Pred pred) {
    while (i < len && pred(s[i]))
        ++i;
    return i;
}

// A word from `i`: kind 5 when the table holds it, else 6.
int ScanWord(const TKeywordTable& table, const char* s, int i, int len, THiliteMode& kind) {
    // Words may hold digits, '_' and '#', so "PRINT#" is looked up whole, upper-cased.
    const int end = Run(s, i, len, IsWordChar);
    std::string word;
    for (int k = i; k < end; ++k)
        word += Upper(s[k]);
    kind = table.Contains(word) ? hmKeyword : hmIdentifier;
    return end;
}

int SkipSpaces(const char* s, int i, int len) {
    return Run(s, i, len, [](char c) { return c == ' '; });
}

// A character that starts no other token is a token of its own: a listed symbol or plain text.
int OneCharacter(const char* s, int i, THiliteMode& kind) {
    kind = IsSymbol(s[i]) ? hmSymbol : hmNone;
    return i + 1;
}

// Where the token starts, behind the blanks from nStart; -1 at the line's end, which the scan
// ends with nothing to hilite.
int TokenStart(const char* s, int nStart, int nLen, int& nEnd, THiliteMode& nHilite) {
    const int i = SkipSpaces(s, nStart, nLen);
    if (i < nLen)
        return i;
    nHilite = hmNone;
    nEnd = nLen;
    return -1;
}

// What both languages scan alike: a decimal number, a word looked up in table, or a single
// character.
int CommonToken(const TKeywordTable& table, const char* s, int i, int len, THiliteMode& kind) {
    // Numbers here are digits only, so "1.5" scans as the number 1, the symbol '.' and the number
    // 5.
    if (IsDigit(s[i])) {
        kind = hmNumber;
        return Run(s, i, len, IsDigit);
    }
    if (IsWordStart(s[i]))
        return ScanWord(table, s, i, len, kind);
    return OneCharacter(s, i, kind);
}

} // namespace

// Each word goes into the string for its first character. Words whose first character lies outside
// 'A' to '_' are dropped, which also drops the '#' section markers when their lines are scanned.
void TKeywordTable::Add(const std::string& upperWord) {
    if (upperWord.empty())
        return;
    const char first = upperWord[0];
    if (first < 'A' || first > '_')
        return;
    words[static_cast<size_t>(first - 'A')] += upperWord + " ";
}

bool TKeywordTable::Contains(const std::string& upperWord) const {
    if (upperWord.empty())
        return false;
    const char first = upperWord[0];
    // every first character that is not a letter shares the '_' string
    const size_t slot = (first >= 'A' && first <= 'Z') ? static_cast<size_t>(first - 'A')
                                                       : static_cast<size_t>('_' - 'A');
    // The word is searched with a blank on both sides, so "FOR" is not found inside "FORMAT".
    return words[slot].find(" " + upperWord + " ") != std::string::npos;
}

TKeywordTables& KeywordTables() {
    static TKeywordTables tables;
    return tables;
}

// Replaces the program file's extension, if it lies after the last '/', with ".TOK":
// "/opt/tool/ide.bin" gives "/opt/tool/ide.TOK".
std::string TokenFileName() {
    std::string name = platform::ProgramFilePath();
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    return name + ".TOK";
}

bool LoadTokenFile(const std::string& fileName, TKeywordTables& tables) {
    // Both tables are emptied first, so a failed open leaves no keywords at all.
    tables.asmWords.Clear();
    tables.basicWords.Clear();
    // Only a file is read, and never waited for (a named pipe, a device).
    platform::TReadFile file;
    if (const int error = file.Open(fileName)) {
        const QString name = QString::fromLocal8Bit(fileName.c_str());
        platform::MessageBeep(platform::BeepKind::Hand);
        platform::MessageBox(platform::BoxKind::Error,
                             error == platform::NotAFileError
                                 ? FileErrorText(name, error)
                                 : QStringLiteral("Kann die Datei %1 mit den vordefinierten "
                                                  "Wörtern nicht öffnen!")
                                       .arg(name),
                             static_cast<platform::Buttons>(platform::Button::Ok));
        return false;
    }
    // Lines between a start marker and its end marker feed that section's table. Empty lines and
    // lines starting with ';' are skipped, and lines outside any section are ignored.
    enum { Outside, Asm, Basic } section = Outside;
    // a line is cut to 255 characters as it is read
    platform::TLineReader reader(file.Fd(), 255, platform::TLineReader::Ends::LF);
    std::string line;
    bool cut = false;
    while (reader.Next(line, cut)) {
        if (line.empty() || line[0] == ';')
            continue;
        if (section == Outside) {
            if (line.find("#ASM_TOKENS") != std::string::npos)
                section = Asm;
            else if (line.find("#BASIC_TOKENS") != std::string::npos)
                section = Basic;
            else
                continue;
        } else if (section == Asm && line.find("#ASM_TOKENS_END") != std::string::npos) {
            section = Outside;
            continue;
        } else if (section == Basic && line.find("#BASIC_TOKENS_END") != std::string::npos) {
            section = Outside;
            continue;
        }
        TKeywordTable& table = section == Asm ? tables.asmWords : tables.basicWords;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            std::string word;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += Upper(line[i++]);
            table.Add(word);
        }
    }
    // A read error throws, and the words read so far stay in the tables.
    if (reader.Error())
        throw std::runtime_error("Fehler beim Lesen von " + fileName);
    return true;
}

bool LoadTokenFile() {
    return LoadTokenFile(TokenFileName(), KeywordTables());
}

bool IsAsmKeyword(const std::string& upperWord) {
    return KeywordTables().asmWords.Contains(upperWord);
}
bool IsBasicKeyword(const std::string& upperWord) {
    return KeywordTables().basicWords.Contains(upperWord);
}

bool ScanAsmToken(const TKeywordTables& tables, const char* s, int& nStart, int& nEnd, int nLen,
                  THiliteMode& nHilite) {
    const int i = TokenStart(s, nStart, nLen, nEnd, nHilite);
    if (i < 0)
        return false;
    const char c = Upper(s[i]);
    // '*' starts a comment only when the scan began at column 0, while ':' starts one anywhere;
    // both run to the line's end.
    if ((c == '*' && nStart == 0) || c == ':') {
        nHilite = hmComment;
        nEnd = nLen;
    } else if (c == '\'') {
        nHilite = hmString;
        // A quote and the one character after it make up the string token.
        nEnd = std::min(i + 2, nLen);
    } else if (c == '$' && i + 1 < nLen && IsHexDigit(s[i + 1])) {
        nHilite = hmNumber;
        nEnd = Run(s, i + 1, nLen, IsHexDigit);
    } else if (c == '@' && i + 1 < nLen && IsOctDigit(s[i + 1])) {
        nHilite = hmNumber;
        nEnd = Run(s, i + 1, nLen, IsOctDigit);
    } else {
        nEnd = CommonToken(tables.asmWords, s, i, nLen, nHilite);
    }
    // True while text remains behind the token.
    return nEnd < nLen;
}

bool ScanBasicToken(const TKeywordTables& tables, const char* s, int& nStart, int& nEnd, int nLen,
                    THiliteMode& nHilite) {
    const int i = TokenStart(s, nStart, nLen, nEnd, nHilite);
    if (i < 0)
        return false;
    const char c = Upper(s[i]);
    if (c == '\'') {
        nHilite = hmComment;
        nEnd = nLen;
    } else if (c == '"') {
        nHilite = hmString;
        const char* close = static_cast<const char*>(
            std::memchr(s + i + 1, '"', static_cast<size_t>(nLen - i - 1)));
        // An unclosed string runs to the line's end.
        nEnd = close ? static_cast<int>(close - s) + 1 : nLen;
    } else if (c == '#' && i + 1 < nLen && IsWordChar(s[i + 1])) {
        nHilite = hmLabel;
        nEnd = Run(s, i + 1, nLen, IsWordChar);
    } else if (c == '&') {
        // A radix needs two more characters, so "&H1F" scans as one number and a lone '&' as a
        // symbol.
        const char radix = i + 2 < nLen ? Upper(s[i + 1]) : '\0';
        if (radix == 'B' && IsBinDigit(s[i + 2])) {
            nHilite = hmNumber;
            nEnd = Run(s, i + 2, nLen, IsBinDigit);
        } else if (radix == 'H' && IsHexDigit(s[i + 2])) {
            nHilite = hmNumber;
            nEnd = Run(s, i + 2, nLen, IsHexDigit);
        } else {
            nHilite = hmSymbol;
            nEnd = i + 1;
        }
    } else {
        nEnd = CommonToken(tables.basicWords, s, i, nLen, nHilite);
    }
    return nEnd < nLen;
}

} // namespace harvel
