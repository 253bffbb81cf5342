#include "files.h"

#include <tavro_colormap.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

namespace tavro_view {

using namespace tavro;

namespace {

// The colours of files without colours of their own when several are shown: Okabe and
// Ito's qualitative palette (black left out), which colour-blind eyes tell apart too;
// sky blue and orange first, the pair that stands apart best.
constexpr float kPalette[][3] = {
    {0.337f, 0.706f, 0.914f},  // sky blue #56B4E9
    {0.902f, 0.624f, 0.000f},  // orange #E69F00
    {0.000f, 0.620f, 0.451f},  // bluish green #009E73
    {0.835f, 0.369f, 0.000f},  // vermilion #D55E00
    {0.800f, 0.475f, 0.655f},  // reddish purple #CC79A7
    {0.000f, 0.447f, 0.698f},  // blue #0072B2
    {0.941f, 0.894f, 0.259f},  // yellow #F0E442
};

// The names that --colour-by takes for this mesh: "x, y, z, quality...".
std::string colourable(const meshfile::Mesh& mesh) {
    std::string names = "x, y, z";
    for (const meshfile::Property& p : mesh.properties) names += ", " + p.name;
    return names;
}

// The name of the coordinate along `axis` (0, 1 or 2): "x", "y" or "z".
std::string axis_name(int axis) { return std::string(1, "xyz"[axis]); }

// The values named by `by` (a coordinate or a property), one per vertex; none when the
// mesh has no such property.
std::optional<colormap::Values> values_to_colour(const meshfile::Mesh& mesh, const std::string& by) {
    for (int axis = 0; axis < 3; ++axis)
        if (by == axis_name(axis)) return colormap::coordinate(mesh.vertices, axis);
    if (const std::vector<float>* values = meshfile::property(mesh, by)) return colormap::Values(*values);
    return std::nullopt;
}

// The fault of a value that no file has: what each file has instead.
UsageError no_such_value(const std::vector<File>& files, const std::string& by) {
    if (files.size() == 1)
        return {files[0].path + ": no vertex property '" + by + "' to colour by (the file has " +
                colourable(files[0].mesh) + ")"};
    std::string has;
    for (const File& f : files) has += (has.empty() ? "" : "; ") + f.path + " has " + colourable(f.mesh);
    return {"no file has a vertex property '" + by + "' to colour by (" + has + ")"};
}

bool has_finite(const colormap::Values& values) {
    for (std::size_t i = 0; i < values.count; ++i)
        if (std::isfinite(values[i])) return true;
    return false;
}

// The lowest and highest finite value of all the files' values ({0, 0} with none, as
// colormap::range_of() gives for one file).
colormap::Range shared_range(const std::vector<std::optional<colormap::Values>>& values) {
    std::optional<colormap::Range> all;
    for (const std::optional<colormap::Values>& v : values) {
        if (!v || !has_finite(*v)) continue;
        const colormap::Range r = colormap::range_of(*v);
        all = all ? colormap::Range{std::min(all->low, r.low), std::max(all->high, r.high)} : r;
    }
    return all.value_or(colormap::Range{0, 0});
}

// The one warning line for the files that lack the value they are coloured by.
void say_uncoloured(const std::vector<File>& files, const std::vector<std::optional<colormap::Values>>& values,
                    const std::string& by) {
    std::string names;
    for (std::size_t k = 0; k < files.size(); ++k)
        if (!values[k]) names += (names.empty() ? "" : ", ") + files[k].path;
    if (!names.empty())
        std::cerr << "tavro-view: warning: " << names << ": no vertex property '" << by
                  << "' to colour by; shown in the colours they have without it\n";
}

// Colours the files that have the value `c` asks for through one range (by height, along
// the axis `up`, when it names none), and sets the colour bar that reads them; gives
// which files were coloured.
std::vector<bool> colour_by_value(std::vector<File>& files, const Colouring& c, int up) {
    const std::string by = c.by.empty() ? axis_name(up) : c.by;
    std::vector<std::optional<colormap::Values>> values;
    for (const File& f : files) values.push_back(values_to_colour(f.mesh, by));
    if (std::none_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); }))
        throw no_such_value(files, by);
    const colormap::Map map(c.map.empty() ? meshfile::kHeightMap : c.map);
    const colormap::Range range = c.range ? *c.range : shared_range(values);
    std::vector<bool> coloured(files.size());
    for (std::size_t k = 0; k < files.size(); ++k)
        if ((coloured[k] = values[k].has_value())) files[k].mesh.colors = colormap::colours(*values[k], map, range);
    say_uncoloured(files, values, by);
    if (c.bar) glout.colour_bar(colormap::strip(map), range.low, range.high, c.by.empty() ? "height (" + by + ")" : c.by);
    return coloured;
}

// A file without colours of its own, which the reader coloured by its y, coloured by
// height along the axis `up` instead, through the same map.
void colour_by_height(File& file, int up) {
    if (file.mesh.file_colors || up == 1) return;
    file.mesh.colors =
        colormap::colours(colormap::coordinate(file.mesh.vertices, up), colormap::Map(meshfile::kHeightMap));
}

// Colours the files as `c` asks, by height along the axis `up`; of several files, those
// without colours of their own (and not coloured by a value) get one colour of the
// palette each, as one colour for the whole mesh.
void colour(std::vector<File>& files, const Colouring& c, int up) {
    const std::vector<bool> by_value = c.asked() ? colour_by_value(files, c, up) : std::vector<bool>(files.size());
    if (files.size() == 1) {
        if (!by_value[0]) colour_by_height(files[0], up);
        return;
    }
    constexpr std::size_t kColours = std::size(kPalette);
    for (std::size_t k = 0; k < files.size(); ++k)
        if (!by_value[k] && !files[k].mesh.file_colors)
            files[k].mesh.colors.assign(kPalette[k % kColours], kPalette[k % kColours] + 3);
}

// The --info line of one file: its name and what the picture draws of it.
std::string info_line(const std::string& file, const meshfile::Mesh& m) {
    const std::string name = std::filesystem::path(file).filename().string() + "    ";
    const std::size_t vertices = m.vertices.size() / 3;
    if (m.mode == DRAW_TRIANGLES)
        return name + count_of(vertices, "vertex", "vertices") + ", " +
               count_of(m.triangles.size() / 3, "triangle", "triangles");
    if (m.mode == DRAW_LINES)
        return name + count_of(vertices, "vertex", "vertices") + ", " + count_of(m.lines.size() / 2, "line", "lines");
    return name + count_of(vertices, "point", "points");
}

}  // namespace

std::optional<std::vector<File>> load(const Options& o) {
    std::optional<std::vector<File>> files = or_one_line([&o] {
        std::vector<File> read;
        read.reserve(o.files.size());
        for (const std::string& path : o.files) read.push_back({path, meshfile::read(path)});
        colour(read, o.colouring, o.up);
        return read;
    });
    if (files)
        for (const File& f : *files)
            for (const std::string& warning : f.mesh.warnings) std::cerr << "tavro-view: warning: " << warning << '\n';
    return files;
}

std::vector<std::string> info_lines(const std::vector<File>& files) {
    std::vector<std::string> lines;
    lines.reserve(files.size());
    for (const File& f : files) lines.push_back(info_line(f.path, f.mesh));
    return lines;
}

std::string count_of(std::size_t n, const char* one, const char* many) {
    std::string digits = std::to_string(n);
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits + " " + (n == 1 ? one : many);
}

}  // namespace tavro_view
