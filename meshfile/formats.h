// The table of formats (formats.cpp) and the readers its rows name, one in each format's
// file (the readers' own; not installed). The public functions know a format only by its
// row: a new format is its value in Format (tavro_meshfile.h), a file with its reader
// (declared at the end here) and one row.
#pragma once

#include "tavro_meshfile.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::meshfile::detail {

// As many of a file's first bytes as tell what kind of file it is: the marks of other
// kinds of files, and a binary STL header with its triangle count.
constexpr std::size_t kStartBytes = 84;

// Reads a file's bytes, whole; `name` is the file name used in messages. `from_utf16`:
// the bytes are text converted from UTF-16. A UTF-8 byte-order mark is the reader's to
// pass over.
using Parser = Mesh (*)(std::string_view bytes, const std::string& name, bool from_utf16);

// Whether a file of `size` bytes that begins with `start` (its first kStartBytes bytes,
// or all of a shorter file) is binary data of the size its start announces: then it is
// read as such, whatever its first bytes look like.
using BinaryBySize = bool (*)(std::string_view start, std::uint64_t size);

// Reads the open file `in` of `size` bytes as it goes, without holding it whole; or gives
// nothing and leaves `in` at its start, for its bytes to be read whole and parsed.
using FileReader = std::optional<Mesh> (*)(std::ifstream& in, std::uint64_t size, const std::string& name);

// One format: all that the public functions know of it.
struct FormatRow {
    Format format;
    std::vector<std::string_view> extensions;  // in lower case, with the dot: ".obj"
    const char* name;                          // as messages name it: "OBJ"
    const char* article;                       // "an", as in "not an OBJ file"
    Parser parse;
    BinaryBySize binary_by_size;  // nullptr: the first bytes always tell
    FileReader read_file;         // nullptr: the file is read whole, then parsed
};

// Every format, one row each.
const std::vector<FormatRow>& formats();

// Refuses a file whose first bytes (`start`, as for BinaryBySize, of a file of `size`
// bytes) are those of another kind of file, a picture or an archive, before the format's
// own reader reads on and finds a fault deep inside. Binary data of the size its start
// announces is the format's whatever its first bytes are.
void refuse_other_kinds(Format format, std::string_view start, std::uint64_t size, const std::string& name);

// The readers.
Mesh parse_obj(std::string_view bytes, const std::string& name, bool from_utf16);
Mesh parse_off(std::string_view bytes, const std::string& name, bool from_utf16);
Mesh parse_ply(std::string_view bytes, const std::string& name, bool from_utf16);
Mesh parse_stl(std::string_view bytes, const std::string& name, bool from_utf16);
bool stl_binary_by_size(std::string_view start, std::uint64_t size);
std::optional<Mesh> read_stl_binary_file(std::ifstream& in, std::uint64_t size, const std::string& name);

}  // namespace tavro::meshfile::detail
