// Text as the readers read it (the readers' own; not installed): line by line in words,
// from UTF-8 or UTF-16, and the numbers in it.
#pragma once

#include "reading.h"

#include <charconv>
#include <cstdio>
#include <optional>

namespace tavro::meshfile::detail {

// Whether the words after `keyword` are a name or a remark that the reader does not use.
using IsFreeText = bool (*)(std::string_view keyword);

inline bool no_free_text(std::string_view) { return false; }

// Reads text line by line: skips blank lines and comments, splits the rest into words and
// knows the line number for messages.
class TextLines {
public:
    // `comment`: the character that starts a comment, or 0 for none. `free_text`: the
    // keywords whose lines may, like comments, be in any 8-bit encoding.
    TextLines(std::string_view text, const std::string& name, char comment = '#',
              IsFreeText free_text = no_free_text)
        : text_(text), name_(name), comment_(comment), free_text_(free_text) {}

    // The words of the next line that has any; false at the end of the text.
    bool next(Words& words) {
        while (pos_ < text_.size()) {
            const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
            std::string_view line = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            ++line_;
            if (comment_ != 0) line = line.substr(0, line.find(comment_));
            split(line, words);
            // Once the comment, which may be in any 8-bit encoding, is cut off.
            check_text(line, !words.empty() && free_text_(words[0]));
            if (!words.empty()) return true;
        }
        return false;
    }

    [[noreturn]] void fail(const std::string& what) const { place().fail(what); }

    // The line last read (the first before any).
    Place place() const { return {name_, std::max(line_, 1LL)}; }
    // Where the text after the line last read starts.
    std::size_t position() const { return std::min(pos_, text_.size()); }
    long long line() const { return line_; }

private:
    // Text outside comments is UTF-8 (any 8-bit encoding on a line of free text) without
    // control characters other than tab and carriage return.
    void check_text(std::string_view line, bool any_8bit) const {
        for (std::size_t i = 0; i < line.size();) {
            const bool eight_bit = any_8bit && static_cast<unsigned char>(line[i]) >= 0x80;
            const std::size_t n = eight_bit ? 1 : text_char_length(line, i);
            if (n == 0) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(line[i]));
                fail(std::string("not a text file (byte ") + code + ")");
            }
            i += n;
        }
    }

    // Bytes in the character at line[i], or 0 for a control character or bad UTF-8.
    static std::size_t text_char_length(std::string_view line, std::size_t i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x80) return (c < 0x20 && c != '\t' && c != '\r') || c == 0x7f ? 0 : 1;
        const std::size_t n = c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xf0 && c < 0xf5 ? 4 : 0;
        for (std::size_t k = 1; k < n; ++k)
            if (i + k >= line.size() || (static_cast<unsigned char>(line[i + k]) & 0xc0) != 0x80) return 0;
        return n;
    }

    static void split(std::string_view line, Words& words) {
        words.clear();
        constexpr std::string_view blanks = " \t\r";
        for (std::size_t at = line.find_first_not_of(blanks); at != std::string_view::npos;) {
            const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
            words.push_back(line.substr(at, end - at));
            at = line.find_first_not_of(blanks, end);
        }
    }

    std::string_view text_;
    const std::string& name_;
    char comment_;
    IsFreeText free_text_;
    std::size_t pos_ = 0;
    long long line_ = 0;
};

// ---- encodings ------------------------------------------------------------------------

// Text that begins with a UTF-8 byte-order mark, without it; other bytes as they are.
inline std::string_view without_utf8_mark(std::string_view bytes) {
    constexpr std::string_view mark = "\xef\xbb\xbf";
    return bytes.substr(0, 3) == mark ? bytes.substr(3) : bytes;
}

// The byte order of text that begins with a UTF-16 byte-order mark, or nothing.
std::optional<ByteOrder> utf16_order(std::string_view bytes);

// UTF-16 text in the byte order of its byte-order mark, as UTF-8 without the mark; fails
// for bytes that are no UTF-16 (an odd number of them, a lone surrogate).
std::string utf8_of_utf16(std::string_view bytes, ByteOrder order, const std::string& name);

// ---- numbers --------------------------------------------------------------------------

// Reads the whole word as a number of type T, written as C writes it (a "+" allowed, no
// hexadecimal); false if it is not one or out of T's range.
template <class T>
bool read_number(std::string_view word, T& v) {
    if (word.size() > 1 && word[0] == '+' && word[1] != '-') word.remove_prefix(1);
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    return ec == std::errc() && end == word.data() + word.size();
}

// Any number as C writes it, "nan" and "inf" included; fails for a word that is none.
inline double parse_any_number(const TextLines& r, std::string_view word) {
    double v = 0;
    if (!read_number(word, v)) r.fail("bad number '" + str(word) + "'");
    return v;
}

// A number that a float holds, finite.
inline double parse_number(const TextLines& r, std::string_view word) {
    const double v = parse_any_number(r, word);
    if (!(std::abs(v) <= std::numeric_limits<float>::max())) r.fail("bad number '" + str(word) + "'");
    return v;
}

inline float parse_float(const TextLines& r, std::string_view word) {
    return static_cast<float>(parse_number(r, word));
}

// A coordinate in text: any number; one that is not finite as a float leaves its vertex out.
inline float parse_coordinate(const TextLines& r, std::string_view word) { return to_float(parse_any_number(r, word)); }

inline long long parse_integer(const TextLines& r, std::string_view word) {
    long long v = 0;
    if (!read_number(word, v)) r.fail("bad whole number '" + str(word) + "'");
    return v;
}

inline std::uint32_t parse_count(const TextLines& r, std::string_view word) {
    const long long n = parse_integer(r, word);
    if (n < 0 || n > std::numeric_limits<std::int32_t>::max()) r.fail("bad count " + str(word));
    return static_cast<std::uint32_t>(n);
}

// The warning for lines after the announced ones, or nothing.
std::string warn_of_more_lines(TextLines& r);

}  // namespace tavro::meshfile::detail
