/*
 * Converts between Windows-1252 bytes and Unicode code points and between Windows-1252 and UTF-8
 * text, and compares text without regard to case. Only bytes 0x80..0x9F need the lookup table;
 * every other byte is its own code point. The reverse direction searches the table only for code
 * points outside those ranges. decodeUtf8 drives both UTF-8 readers: it moves the index past
 * whatever it consumed, valid or not, so the loops in Utf8ToWindows1252 and ValidUtf8 always
 * advance and emit one question mark per broken run.
 */
#include "platform/text.h"

#include <array>

namespace platform {

namespace {

// 0x80..0x9F; the rest of the code page equals the first 256 code points.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one to three bytes. For example, 0x20AC gives 0xE2, 0x82 and 0xAC: the top four bits, the
// next six and the low six, each behind its marker bits.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Every code point of the code page lies in the basic plane.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The code point of the sequence at text[i], moving i past it; nothing for a broken sequence,
// of which i passes what it consumed. Length and the allowed range of the second byte rule out
// overlong forms, surrogates and code points beyond U+10FFFF.
std::optional<char32_t> decodeUtf8(std::string_view text, size_t& i) {
    // The caller must keep i below text.size(), because this first byte is read without a check.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t cp = 0;
    // Leads 0xC0 and 0xC1 fall to the else branch, since they could only start overlong two-byte
    // forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        // Narrowing the second byte's range rejects overlong forms after 0xE0 and surrogates after
        // 0xED. 0xF0 and 0xF4 below do the same for overlong four-byte forms and for values past
        // U+10FFFF.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        ++i;
        return std::nullopt;
    }
    size_t used = 1;
    while (used < length) {
        // A sequence cut off by the end of the text stops here instead of reading past it.
        if (i + used >= text.size())
            break;
        const auto next = static_cast<unsigned char>(text[i + used]);
        const bool fits = used == 1 ? (next >= low && next <= high) : isContinuation(next);
        if (!fits)
            break;
        cp = (cp << 6) | (next & 0x3F);
        ++used;
    }
    // The lead and every byte that fitted are consumed even on failure. So E2 82 followed by x
    // gives one question mark, and x is then decoded on its own.
    i += used;
    if (used < length)
        return std::nullopt;
    return cp;
}

} // namespace

char32_t Windows1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

std::optional<unsigned char> UnicodeToWindows1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<unsigned char>(codePoint);
    // Reached only for 0x80..0x9F and above 0xFF; the first matching table entry gives the byte.
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == codePoint)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

bool HasWindows1252Code(char32_t codePoint) {
    return UnicodeToWindows1252(codePoint).has_value();
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    // Each byte becomes one to three UTF-8 bytes, so this is only an estimate and the string may
    // still grow.
    out.reserve(text.size() + text.size() / 4);
    for (char c : text)
        appendUtf8(out, Windows1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto cp = decodeUtf8(text, i);
        const auto byte = cp ? UnicodeToWindows1252(*cp) : std::nullopt;
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        if (decodeUtf8(text, i))
            out += text.substr(start, i - start);
        else
            out += '?';
    }
    return out;
}

unsigned char Windows1252ToUpper(unsigned char byte) {
    if (byte >= 'a' && byte <= 'z')
        return static_cast<unsigned char>(byte - 0x20);
    // 0xF7 stays as it is, so it never folds onto 0xD7. 0xFF has its capital at 0x9F and is
    // handled below.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)
        return static_cast<unsigned char>(byte - 0x20);
    switch (byte) {
    case 0x9A: // š
    case 0x9C: // œ
    case 0x9E: // ž
        // 0x9A, 0x9C and 0x9E fold to 0x8A, 0x8C and 0x8E.
        return static_cast<unsigned char>(byte - 0x10);
    case 0xFF: // ÿ
        return 0x9F;
    default:
        return byte;
    }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Folding maps one byte to one byte, so texts of different lengths never match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Windows1252ToUpper(static_cast<unsigned char>(a[i])) !=
            Windows1252ToUpper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace platform
