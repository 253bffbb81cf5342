#include "scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <numeric>
#include <utility>

namespace tavro_view {

using namespace tavro;

namespace {

// The farthest vertex's distance from the origin once placed: about the size that
// fit_view() gives a mesh in front of the eye (4 units across), so that the view's own
// scale stays near 1.
constexpr float kRadius = 2;

// The least turn that takes the files' axis `up` to the scene's y (up on the screen
// at the turns of --turn and in the standard views), about the third axis: the scene's
// axis i is the files' axis from[i] times sign[i]. With z up x stays to the right and
// the files' -y side faces the front view (as in CAD programs); with x up z stays
// towards the viewer.
struct UpTurn {
    int from[3];
    float sign[3];
};
constexpr UpTurn kUpTurns[3] = {
    {{1, 0, 2}, {-1, 1, 1}},  // x up: (x, y, z) to (-y, x, z)
    {{0, 1, 2}, {1, 1, 1}},   // y up: as they are
    {{0, 2, 1}, {1, 1, -1}},  // z up: (x, y, z) to (x, z, -y)
};

// Segments, two points each with a colour each, and letters beside points: the arrows or
// the grid, in the files' coordinates.
struct Drawing {
    struct Letter {
        std::array<float, 3> at;
        std::string text;
    };
    std::vector<float> xyz, rgb;
    std::vector<Letter> letters;
    float width = 1;  // pixels across the lines

    void segment(const std::array<double, 3>& a, const std::array<double, 3>& b, const float colour[3]) {
        for (const auto& end : {a, b}) {
            for (double c : end) xyz.push_back(static_cast<float>(c));
            rgb.insert(rgb.end(), colour, colour + 3);
        }
    }
};

// The box of all the parts' boxes together, with its middle.
meshfile::Bounds union_of(const std::vector<meshfile::Bounds>& parts) {
    meshfile::Bounds all = parts.front();
    for (const meshfile::Bounds& p : parts)
        for (int a = 0; a < 3; ++a) {
            all.low[a] = std::min(all.low[a], p.low[a]);
            all.high[a] = std::max(all.high[a], p.high[a]);
        }
    for (int a = 0; a < 3; ++a) all.middle[a] = all.low[a] / 2 + all.high[a] / 2;
    return all;
}

// The box of the files' vertices and the drawings' together.
meshfile::Bounds bounds_of(const std::vector<File>& files, const std::vector<const Drawing*>& drawings) {
    std::vector<meshfile::Bounds> parts;
    for (const File& f : files) parts.push_back(meshfile::bounds(f.mesh.vertices));
    for (const Drawing* d : drawings)
        if (!d->xyz.empty()) parts.push_back(meshfile::bounds(d->xyz));
    return union_of(parts);
}

// The box's longest side; 1 for a box of one point.
double longest_side(const meshfile::Bounds& box) {
    double side = 0;
    for (int a = 0; a < 3; ++a) side = std::max(side, double(box.high[a]) - box.low[a]);
    return side > 0 ? side : 1;
}

// Arrows along x, y and z from the box's middle out through its sides and a quarter of
// its longest side past them (where a view from the front, the right and above sees
// them), in red, green and blue, three pixels wide, with their letters past their tips.
// The heads open across the view from the front: the upright arrow's (along `up`)
// sideways, the others' upwards.
Drawing axes_drawing(const meshfile::Bounds& box, int up) {
    static const float kColours[3][3] = {{1, 0.15f, 0.15f}, {0.15f, 0.85f, 0.15f}, {0.2f, 0.45f, 1}};
    const double size = longest_side(box), head = 0.06 * size, spread = 0.025 * size;
    Drawing d;
    d.width = 3;
    for (int a = 0; a < 3; ++a) {
        // The head opens along this axis: `up`, or for the upright arrow the axis that
        // the scene turns to its x.
        const int side = a != up ? up : kUpTurns[up].from[0];
        const std::array<double, 3> middle = {box.middle[0], box.middle[1], box.middle[2]};
        std::array<double, 3> tip = middle;
        tip[a] = box.high[a] + size / 4;
        std::array<double, 3> back_left = tip, back_right = tip;
        back_left[a] = back_right[a] = tip[a] - head;
        back_left[side] += spread;
        back_right[side] -= spread;
        d.segment(middle, tip, kColours[a]);
        d.segment(tip, back_left, kColours[a]);
        d.segment(tip, back_right, kColours[a]);
        std::array<float, 3> letter = {box.middle[0], box.middle[1], box.middle[2]};
        letter[a] = static_cast<float>(tip[a] + 0.04 * size);
        d.letters.push_back({letter, std::string(1, "xyz"[a])});
    }
    return d;
}

// 1, 2 or 5 times a power of ten: the least one at or above `v` (above 0).
double round_step(double v) {
    const double power = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= v) return m * power;
    return 10 * power;
}

// The whole steps from below `middle - half` to above `middle + half`.
std::pair<double, double> steps_across(double middle, double half, double step) {
    return {std::floor((middle - half) / step) * step, std::ceil((middle + half) / step) * step};
}

// A point whose coordinate along the axis `up` is `height` and along the other two axes
// `a` and `b` (the next ones after `up`, round from z to x) `across`.
std::array<double, 3> point_at(int up, double height, const std::pair<double, double>& across) {
    std::array<double, 3> p;
    p[up] = height;
    p[(up + 1) % 3] = across.first;
    p[(up + 2) % 3] = across.second;
    return p;
}

// A grey grid of thin lines on the ground, across the axis `up`, a fiftieth of the box's
// longest side below its lowest point: a square about the box's middle as wide as the
// box at its widest along the two other axes (so that a file flat across one of them
// gets a floor too), in round steps, about ten across.
Drawing grid_drawing(const meshfile::Bounds& box, int up) {
    static const float kGrey[3] = {0.5f, 0.5f, 0.5f};
    const int a = (up + 1) % 3, b = (up + 2) % 3;
    const double wide = std::max(double(box.high[a]) - box.low[a], double(box.high[b]) - box.low[b]);
    const double half = (wide > 0 ? wide : longest_side(box)) / 2, step = round_step(half / 5);
    const double ground = box.low[up] - longest_side(box) / 50;
    const auto [a0, a1] = steps_across(box.middle[a], half, step);
    const auto [b0, b1] = steps_across(box.middle[b], half, step);
    Drawing d;
    for (long i = 0, n = std::lround((a1 - a0) / step); i <= n; ++i)
        d.segment(point_at(up, ground, {a0 + i * step, b0}), point_at(up, ground, {a0 + i * step, b1}), kGrey);
    for (long i = 0, n = std::lround((b1 - b0) / step); i <= n; ++i)
        d.segment(point_at(up, ground, {a0, b0 + i * step}), point_at(up, ground, {a1, b0 + i * step}), kGrey);
    return d;
}

// The transform that takes the files' coordinates to the scene's: p -> turn(p - middle)
// x scale, the turn taking the axis `up` to the scene's y.
void matrix_of(const meshfile::Placement& placed, int up, float model[16]) {
    const UpTurn& turn = kUpTurns[up];
    std::fill(model, model + 16, 0.0f);
    model[15] = 1;
    for (int i = 0; i < 3; ++i) {
        const int from = turn.from[i];
        model[4 * from + i] = turn.sign[i] * placed.scale;
        model[12 + i] = -turn.sign[i] * placed.middle[from] * placed.scale;
    }
}

// One placement for the files and the drawings: the middle of their box to the origin,
// the farthest vertex of any of them kRadius from it (one file alone as
// meshfile::fit_in_sphere() places it).
meshfile::Placement placement_of(const std::vector<File>& files, const std::vector<const Drawing*>& drawings) {
    const meshfile::Bounds all = bounds_of(files, drawings);
    double radius = 0;
    for (const File& f : files) radius = std::max(radius, meshfile::farthest(f.mesh.vertices, all.middle));
    for (const Drawing* d : drawings) radius = std::max(radius, meshfile::farthest(d->xyz, all.middle));
    return {{all.middle[0], all.middle[1], all.middle[2]}, radius > 0 ? static_cast<float>(kRadius / radius) : 1};
}

// Hands a file's arrays to the canvas (moved in: nothing of them is left in `m`),
// placed by `model`.
mesh_id hand_over(meshfile::Mesh& m, const float model[16]) {
    mesh_style style;
    style.mode = m.mode;
    style.point_size = glout.pointSize();
    style.smooth = glout.smooth_shading();
    std::vector<std::uint32_t> indices = std::move(meshfile::indices(m));
    const mesh_id id =
        glout.add_mesh(std::move(m.vertices), std::move(indices), style, std::move(m.colors), std::move(m.normals));
    glout.mesh_transform(id, model);
    m = meshfile::Mesh{};  // its other values as well
    return id;
}

// Hands the drawing to the canvas, placed as the files are by `model`, with its letters;
// 0 for an empty drawing.
mesh_id add_drawing(Drawing d, const float model[16]) {
    if (d.xyz.empty()) return 0;
    std::vector<std::uint32_t> ends(d.xyz.size() / 3);
    std::iota(ends.begin(), ends.end(), 0u);
    mesh_style style;
    style.mode = DRAW_LINES;
    style.line_width = d.width;
    const mesh_id id = glout.add_mesh(std::move(d.xyz), std::move(ends), style, std::move(d.rgb));
    glout.mesh_transform(id, model);
    for (const Drawing::Letter& l : d.letters) {
        float at[3];
        for (int i = 0; i < 3; ++i)
            at[i] = model[i] * l.at[0] + model[4 + i] * l.at[1] + model[8 + i] * l.at[2] + model[12 + i];
        glout.label(at[0], at[1], at[2], l.text);
    }
    return id;
}

// How many lines of `line` pixels fit in the window's lower half above a margin; one at
// least.
std::size_t lines_that_fit(float line, int margin) {
    const float room = static_cast<float>(glout.height() / 2 - margin);
    return static_cast<std::size_t>(std::max(1.0f, std::floor(room / line)));
}

// With --info, the lines at the window's bottom-left corner, their margin growing with the
// text; those that fit (see Scene::show()).
void show_info(const std::vector<std::string>& lines) {
    constexpr float kMargin = 8;  // pixels from the window's edges
    constexpr float kSize = 16;   // pixels a line, at the overlays' own size
    if (lines.empty()) return;
    const float factor = glout.overlay_scale();
    const int margin = static_cast<int>(std::lround(kMargin * factor));
    const std::size_t fit = lines_that_fit(kSize * factor, margin);
    const std::size_t listed = lines.size() <= fit ? lines.size() : fit - 1;
    std::string text;
    for (std::size_t k = 0; k < listed; ++k) text += (k == 0 ? "" : "\n") + lines[k];
    if (listed < lines.size())
        text += (listed == 0 ? "and " : "\nand ") + count_of(lines.size() - listed, "more file", "more files");
    glout.text(margin, -margin, text, kSize);
}

}  // namespace

float point_size_for(std::size_t points, int width, int height) {
    const double row = std::sqrt(static_cast<double>(std::max<std::size_t>(points, 1)));
    const double side = std::min(width, height) / (4 * row);
    return static_cast<float>(std::clamp(std::round(side), 1.0, 8.0));
}

std::size_t cloud_points(const std::vector<File>& files) {
    std::size_t points = 0;
    for (const File& f : files)
        if (f.mesh.mode == DRAW_POINTS) points += f.mesh.vertices.size() / 3;
    return points;
}

void Scene::show(std::vector<File> files, const std::vector<std::string>& info) {
    const meshfile::Bounds box = bounds_of(files, {});
    Drawing axes = axes_wanted_ ? axes_drawing(box, up_) : Drawing{};
    Drawing grid = grid_wanted_ ? grid_drawing(box, up_) : Drawing{};
    placed_ = placement_of(files, {&axes, &grid});
    float model[16];
    matrix_of(placed_, up_, model);
    const std::vector<bool> shown = shown_now(files.size());
    forget();
    for (std::size_t k = 0; k < files.size(); ++k) {
        files_.push_back({files[k].path, hand_over(files[k].mesh, model)});
        glout.mesh_visible(files_.back().id, shown[k]);
    }
    glout.clear_text();
    show_info(info);
    glout.label_style(false, false);  // the arrows' letters without a mark
    axes_ = add_drawing(std::move(axes), model);
    grid_ = add_drawing(std::move(grid), model);
}

std::vector<bool> Scene::shown_now(std::size_t files) const {
    std::vector<bool> shown(files, true);
    for (std::size_t k = 0; k < std::min(files, files_.size()); ++k) shown[k] = glout.mesh_visible(files_[k].id);
    return shown;
}

void Scene::forget() {
    for (const Shown& f : files_) glout.remove_mesh(f.id);
    for (mesh_id id : {axes_, grid_})
        if (id != 0) glout.remove_mesh(id);
    files_.clear();
    axes_ = grid_ = 0;
}

std::string Scene::name_of(mesh_id id) const {
    if (id != 0 && id == axes_) return "axes";
    if (id != 0 && id == grid_) return "grid";
    if (files_.size() < 2) return "";
    for (const Shown& f : files_)
        if (f.id == id) return "file " + f.path;
    return "";
}

void Scene::to_file(pick_result& p) const {
    const float scene[3] = {p.x, p.y, p.z};
    float file[3];
    const UpTurn& turn = kUpTurns[up_];
    for (int i = 0; i < 3; ++i)
        file[turn.from[i]] = turn.sign[i] * scene[i] / placed_.scale + placed_.middle[turn.from[i]];
    p.x = file[0];
    p.y = file[1];
    p.z = file[2];
    const std::string what = name_of(p.mesh);
    if (!what.empty()) std::cout << what << std::endl;  // stdout as the library's line goes, before it
    p.mesh = 0;
}

void Scene::switch_file(const event& ev) const {
    if (ev.type != ev_key || ev.keycode < key_f1 || ev.keycode > key_f9) return;
    const std::size_t k = static_cast<std::size_t>(ev.keycode - key_f1);
    if (k < files_.size()) glout.mesh_visible(files_[k].id, !glout.mesh_visible(files_[k].id));
}

}  // namespace tavro_view
