/*
 * Converts between QString's UTF-16 and single-byte Windows-1252 text through the code tables of
 * platform/text.h, one byte per character each way, with "?" for any character the code page
 * cannot hold.
 */
#include "platform/qt/ansi.h"

#include "platform/text.h"

#include <algorithm>

namespace platform {

namespace {

// Shared by the std::string and QByteArray conversions; the reservation is one byte per UTF-16
// unit, an upper bound, since a surrogate pair yields a single byte.
template <typename Out> void appendAnsi(Out& out, const QString& text) {
    out.reserve(static_cast<decltype(out.size())>(text.size()));
    const QChar* chars = text.constData();
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = chars[i];
        // Only a well-formed pair is taken together; a lone surrogate goes to the table lookup,
        // finds no code and also becomes one "?".
        if (c.isHighSurrogate() && i + 1 < length && chars[i + 1].isLowSurrogate()) {
            ++i; // a character outside the basic plane has no code
            out.push_back('?');
            continue;
        }
        auto byte = UnicodeToWindows1252(c.unicode());
        out.push_back(byte ? static_cast<char>(*byte) : '?');
    }
}

} // namespace

QString AnsiToQString(std::string_view text) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text)
        result.append(
            QChar(static_cast<char16_t>(Windows1252ToUnicode(static_cast<unsigned char>(c)))));
    return result;
}

QString AnsiToQString(const QByteArray& text) {
    return AnsiToQString(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

std::string QStringToAnsi(const QString& text) {
    std::string out;
    appendAnsi(out, text);
    return out;
}

QByteArray QStringToAnsiBytes(const QString& text) {
    QByteArray out;
    appendAnsi(out, text);
    return out;
}

bool IsAnsiCharacter(QChar character) {
    return HasWindows1252Code(character.unicode());
}

bool IsAnsiText(const QString& text) {
    // a character outside the basic plane is two surrogates, neither of which has a code
    return std::all_of(text.begin(), text.end(), IsAnsiCharacter);
}

} // namespace platform
