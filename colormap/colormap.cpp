#include "tavro_colormap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "tables.h"

namespace tavro::colormap {
namespace {

// "2.5" rather than "2.500000": a range as the user wrote it.
std::string number(double v) {
    std::ostringstream out;
    out.precision(std::numeric_limits<double>::max_digits10);
    out << v;
    return out.str();
}

std::string known_names() {
    std::string names;
    for (const MapInfo& m : maps()) names += (names.empty() ? "" : ", ") + std::string(m.name);
    return names;
}

// A reversed range is an error; an empty one is allowed here (a flat set of values).
void check_order(const Range& range) {
    if (range.low > range.high)
        throw Error("reversed range " + number(range.low) + " to " + number(range.high) + ": the low end comes first");
}

// The colour at `p`, from 0 (the first of the points) to `last` (the last), mixed linearly
// between the two points around it; the ends beyond. Counts are signed: their
// conversions to and from double are single instructions.
inline Colour colour_at(const float (*points)[3], std::ptrdiff_t last, double p) {
    const auto point = [points](std::ptrdiff_t k) { return Colour{points[k][0], points[k][1], points[k][2]}; };
    if (!(p > 0)) return point(0);
    if (p >= static_cast<double>(last)) return point(last);
    const auto k = static_cast<std::ptrdiff_t>(p);
    const float f = static_cast<float>(p - static_cast<double>(k));
    const float* a = points[k];
    const float* b = points[k + 1];
    // At f == 0 the published point itself, unchanged by the arithmetic.
    return {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])};
}

}  // namespace

// ---- values and ranges ------------------------------------------------------------------

Values coordinate(const std::vector<float>& positions, int axis) {
    const std::size_t start = static_cast<std::size_t>(std::clamp(axis, 0, 2));
    const std::size_t count = positions.size() / 3;
    return {count > 0 ? positions.data() + start : positions.data(), count, 3};
}

Range range_of(Values values) {
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    bool any = false;
    for (std::size_t i = 0; i < values.count; ++i) {
        const float v = values[i];
        if (!std::isfinite(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
        any = true;
    }
    if (!any) return {0, 0};
    return {low, high};
}

Range checked(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high))
        throw Error("range " + number(low) + " to " + number(high) + ": both ends must be finite numbers");
    if (low == high) throw Error("empty range " + number(low) + " to " + number(high));
    const Range range{low, high};
    check_order(range);
    return range;
}

// ---- maps -------------------------------------------------------------------------------

const std::vector<MapInfo>& maps() {
    static const std::vector<MapInfo> all = [] {
        std::vector<MapInfo> v;
        for (std::size_t k = 0; k < tables::kTableCount; ++k) v.push_back({tables::kTables[k].name, tables::kTables[k].about});
        return v;
    }();
    return all;
}

Map::Map(std::string_view name) {
    const tables::Table* end = tables::kTables + tables::kTableCount;
    const tables::Table* t = std::find_if(tables::kTables, end, [&](const tables::Table& m) { return name == m.name; });
    if (t == end) throw Error("unknown colour map '" + std::string(name) + "' (known: " + known_names() + ")");
    name_ = t->name;
    points_ = t->points;
    count_ = t->count;
}

Colour Map::at_point(double p) const { return colour_at(points_, static_cast<std::ptrdiff_t>(count_) - 1, p); }

Colour Map::at(double t) const {
    if (std::isnan(t)) return kNanColour;
    return at_point(t * static_cast<double>(count_ - 1));
}

// ---- colouring --------------------------------------------------------------------------

std::vector<float> colours(Values values, const Map& map, Range range, Colour nan) {
    check_order(range);
    const double last = static_cast<double>(map.count_ - 1);
    const double span = range.high - range.low;
    const double per_unit = span > 0 ? last / span : 0;  // points per unit of value
    // Sized at once and written through a pointer: a zero-filled page costs less here
    // than three capacity checks a value.
    std::vector<float> out(3 * values.count);
    float* rgb = out.data();
    for (std::size_t i = 0; i < values.count; ++i, rgb += 3) {
        const double v = values[i];
        Colour c = nan;
        if (!std::isnan(v)) {
            // An empty range: below it, above it, or on it (the middle).
            const double p = span > 0 ? (v - range.low) * per_unit
                             : v < range.low ? 0
                             : v > range.low ? last
                                             : last / 2;
            c = colour_at(map.points_, static_cast<std::ptrdiff_t>(last), p);
        }
        rgb[0] = c.r;
        rgb[1] = c.g;
        rgb[2] = c.b;
    }
    return out;
}

std::vector<float> colours(Values values, const Map& map) { return colours(values, map, range_of(values)); }

std::vector<float> strip(const Map& map, std::size_t count) {
    std::vector<float> out;
    out.reserve(3 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const Colour c = map.at(count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.5);
        out.insert(out.end(), {c.r, c.g, c.b});
    }
    return out;
}

}  // namespace tavro::colormap
