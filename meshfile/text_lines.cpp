// UTF-16 text read as UTF-8, and what is said of lines past the announced ones.

#include "text_lines.h"

namespace tavro::meshfile::detail {

// Input shorter than two bytes matches neither mark, since substr gives only what is there.
std::optional<ByteOrder> utf16_order(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xff\xfe") return ByteOrder::little;
    if (bytes.substr(0, 2) == "\xfe\xff") return ByteOrder::big;
    return std::nullopt;
}

namespace {

void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    static const unsigned lead[] = {0, 0xc0, 0xe0, 0xf0};  // 110xxxxx, 1110xxxx, 11110xxx
    // Continuation bytes, 6 bits each: U+20AC gives tail 2 and the bytes e2 82 ac.
    const int tail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    out += static_cast<char>(lead[tail] | (c >> (6 * tail)));
    for (int k = tail - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3f));
}

}  // namespace

std::string utf8_of_utf16(std::string_view bytes, ByteOrder order, const std::string& name) {
    const auto fail = [&](std::size_t at) {
        Place{name}.fail("not UTF-16 text, though it begins with a UTF-16 byte-order mark (byte " +
                         std::to_string(at) + ")");
    };
    if (bytes.size() % 2) fail(bytes.size() - 1);
    std::string out;
    out.reserve(bytes.size() / 2);
    // Starts past the two bytes of the mark, which the caller has already turned into `order`.
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        std::uint32_t c = decode<std::uint16_t>(bytes.data() + i, order);
        const bool high = c >= 0xd800 && c < 0xdc00;
        // Stays 0 when no unit follows, so a high surrogate at the end of the text fails below as
        // a lone one.
        const std::uint32_t low = high && i + 2 < bytes.size() ? decode<std::uint16_t>(bytes.data() + i + 2, order) : 0;
        if (low >= 0xdc00 && low < 0xe000) {
            // Each half carries 10 bits: d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        } else if (c >= 0xd800 && c < 0xe000) {
            fail(i);
        }
        append_utf8(out, c);
    }
    return out;
}

// Takes the next line with words from `r`, so blank lines and comments cause no warning; a line
// that is not text still throws.
std::string warn_of_more_lines(TextLines& r) {
    Words words;
    if (!r.next(words)) return {};
    return more_than_announced(r.place(), "more lines");
}

}  // namespace tavro::meshfile::detail
