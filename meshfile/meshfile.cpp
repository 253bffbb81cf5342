// The public functions: a file's format by its name and its reading, through the table of
// formats (formats.cpp); and what is done with a mesh once read.

#include "formats.h"
#include "text_lines.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace tavro::meshfile {
namespace detail {
namespace {

// The first bytes of files that are plainly no mesh, and what they are.
struct Magic {
    // Built from a literal, so it ends at the first zero byte: a mark holding one would be cut
    // short there.
    std::string_view start;
    const char* kind;
};

constexpr Magic kOtherKinds[] = {
    {"\x89PNG\r\n\x1a\n", "a PNG picture"}, {"\xff\xd8\xff", "a JPEG picture"},
    {"GIF87a", "a GIF picture"},            {"GIF89a", "a GIF picture"},
    {"PK\x03\x04", "a ZIP archive"},         {"PK\x05\x06", "a ZIP archive"},
    {"%PDF-", "a PDF document"},
};

// The row of `format`; fails for a value that names none.
const FormatRow& row_of(Format format, const std::string& name) {
    for (const FormatRow& row : formats())
        if (row.format == format) return row;
    Place{name}.fail("unknown format");
}

// False for a format without such a test, so its callers need not look for nullptr themselves.
bool is_binary_by_size(const FormatRow& row, std::string_view start, std::uint64_t size) {
    return row.binary_by_size && row.binary_by_size(start, size);
}

// ".obj, .off, .ply or .stl": every format's extensions, as a message lists them.
std::string known_extensions() {
    std::vector<std::string_view> all;
    for (const FormatRow& row : formats()) all.insert(all.end(), row.extensions.begin(), row.extensions.end());
    std::string list;
    for (std::size_t i = 0; i < all.size(); ++i)
        list += (i == 0 ? "" : i + 1 < all.size() ? ", " : " or ") + str(all[i]);
    return list;
}

}  // namespace

void refuse_other_kinds(Format format, std::string_view start, std::uint64_t size, const std::string& name) {
    const FormatRow& row = row_of(format, name);
    // This comes before the marks are compared, as a binary header can hold any bytes, even those
    // of a picture's mark.
    if (is_binary_by_size(row, start, size)) return;
    // A file shorter than a mark cannot match it: substr gives what there is, and the lengths
    // differ.
    for (const Magic& magic : kOtherKinds)
        if (start.substr(0, magic.start.size()) == magic.start)
            Place{name}.fail(std::string("not ") + row.article + " " + row.name + " file (it looks like " + magic.kind +
                             ")");
}

}  // namespace detail

using detail::FormatRow;
using detail::Place;

Format format_of(const std::string& path) {
    // Only the last extension counts: "a.stl.gz" gives ".gz", and a file named just ".obj" has
    // none, so both are refused.
    std::string ext = std::filesystem::path(path).extension().string();
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char may hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const FormatRow& row : detail::formats())
        if (std::find(row.extensions.begin(), row.extensions.end(), ext) != row.extensions.end()) return row.format;
    Place{path}.fail("not an " + detail::known_extensions() + " file name");
}

Mesh parse(Format format, std::string_view bytes, const std::string& name) {
    const std::string_view start = bytes.substr(0, detail::kStartBytes);
    detail::refuse_other_kinds(format, start, bytes.size(), name);
    const FormatRow& row = detail::row_of(format, name);
    const std::optional<detail::ByteOrder> utf16 = detail::utf16_order(bytes);
    // Binary data can begin with the same bytes as a UTF-16 mark; the size test keeps such a file
    // from being converted as text.
    if (utf16 && !detail::is_binary_by_size(row, start, bytes.size()))
        return row.parse(detail::utf8_of_utf16(bytes, *utf16, name), name, true);
    return row.parse(bytes, name, false);
}

// The name settles the format before the disk is touched, so an unknown extension fails first. The
// reader is then either the row's own file reader or, when that gives nothing, parse() on the
// whole contents.
Mesh read(const std::string& path) {
    const FormatRow& row = detail::row_of(format_of(path), path);
    // Checked before opening: opening a named pipe waits for a writer.
    std::error_code ec;
    // With an error code this does not throw. A missing file passes both checks below and fails at
    // the opening, where errno gives the reason.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    const Place file{path};
    if (std::filesystem::is_directory(status)) file.fail("is a directory");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) file.fail("not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) file.fail(std::string("cannot open: ") + std::strerror(errno));
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) file.fail("cannot read: " + ec.message());
    if (row.read_file)
        if (std::optional<Mesh> m = row.read_file(in, size, path)) return std::move(*m);
    // Not a std::string: its zero-filling would touch every page once more.
    std::unique_ptr<char[]> bytes(new char[size]);
    // The file may change after its size was taken: if it shrank, the read falls short; if it
    // grew, peek finds another byte. An empty file passes and reaches parse() as no bytes.
    if (!in.read(bytes.get(), static_cast<std::streamsize>(size)) || in.peek() != std::char_traits<char>::eof())
        detail::throw_changed(path);
    return parse(row.format, std::string_view(bytes.get(), size), path);
}

const std::vector<std::uint32_t>& indices(const Mesh& mesh) {
    return mesh.mode == DRAW_LINES ? mesh.lines : mesh.triangles;
}

std::vector<std::uint32_t>& indices(Mesh& mesh) {
    return mesh.mode == DRAW_LINES ? mesh.lines : mesh.triangles;
}

// The first property of that name wins. The pointer goes into the mesh, so it lasts only while the
// mesh and its list of properties stay as they are.
const std::vector<float>* property(const Mesh& mesh, std::string_view name) {
    for (const Property& p : mesh.properties)
        if (p.name == name) return &p.values;
    return nullptr;
}

Bounds bounds(const std::vector<float>& v) {
    // With the axes in locals of their own, the pass is a plain stream over the array.
    constexpr float kMax = std::numeric_limits<float>::max();
    // The limits start inside out, so the first vertex replaces them. A NaN coordinate is passed
    // over, because min and max keep their first argument when the comparison is false. With no
    // vertices the middle comes out as 0.
    float low_x = kMax, low_y = kMax, low_z = kMax, high_x = -kMax, high_y = -kMax, high_z = -kMax;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        low_x = std::min(low_x, v[i]), high_x = std::max(high_x, v[i]);
        low_y = std::min(low_y, v[i + 1]), high_y = std::max(high_y, v[i + 1]);
        low_z = std::min(low_z, v[i + 2]), high_z = std::max(high_z, v[i + 2]);
    }
    // Halved before adding, since the sum could overflow: 3e38 + 3e38 is beyond a float, while
    // 1.5e38 + 1.5e38 is not.
    return {{low_x, low_y, low_z},
            {high_x, high_y, high_z},
            {low_x / 2 + high_x / 2, low_y / 2 + high_y / 2, low_z / 2 + high_z / 2}};
}

double farthest(const std::vector<float>& v, const float point[3]) {
    const float px = point[0], py = point[1], pz = point[2];
    // Kept in double, where the square of a large float still fits, and with one root at the end
    // instead of one per vertex.
    double most = 0;  // squared until the end
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const double dx = v[i] - px, dy = v[i + 1] - py, dz = v[i + 2] - pz;
        most = std::max(most, dx * dx + dy * dy + dz * dz);
    }
    return std::sqrt(most);
}

// Moves the middle of the bounding box to the origin and scales evenly, changing the vertices in
// place. For x from 2 to 6 with y and z at 0 and radius 1, the middle is 4, the farthest distance
// 2 and the scale 0.5, so x runs from -1 to 1. The result undoes it: divide by the scale, then add
// the middle.
Placement fit_in_sphere(Mesh& mesh, float radius) {
    std::vector<float>& v = mesh.vertices;
    const Bounds box = bounds(v);
    const float mx = box.middle[0], my = box.middle[1], mz = box.middle[2];
    const double far = farthest(v, box.middle);
    // The distance is 0 for an empty mesh or one whose vertices all coincide; a scale of 1 then
    // avoids dividing by zero.
    const float scale = far > 0 ? static_cast<float>(radius / far) : 1;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        v[i] = (v[i] - mx) * scale;
        v[i + 1] = (v[i + 1] - my) * scale;
        v[i + 2] = (v[i + 2] - mz) * scale;
    }
    return {{mx, my, mz}, scale};
}

}  // namespace tavro::meshfile
