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

}  // namespace

// ---- values and ranges ------------------------------------------------------------------

Values coordinate(const std::vector<float>& positions, int axis) {
    const std::size_t start = static_cast<std::size_t>(std::clamp(axis, 0, 2));
    const std::size_t count = positions.size() / 3;
    return {count > 0 ? positions.data() + start : positions.data(), count, 3};
}

Range range_of(Values values) {
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (std::size_t i = 0; i < values.count; ++i) {
        const float v = values[i];
        if (!std::isfinite(v)) continue;
        low = std::min<double>(low, v);
        high = std::max<double>(high, v);
    }
    if (low > high) return {0, 0};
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

Colour Map::at_point(double p) const {
    const double last = static_cast<double>(count_ - 1);
    p = std::clamp(p, 0.0, last);
    const std::size_t k = std::min(static_cast<std::size_t>(p), count_ - 2);
    const double f = p - static_cast<double>(k);
    const float* a = points_[k];
    const float* b = points_[k + 1];
    // At f == 0 the published point itself, unchanged by the arithmetic.
    const auto mix = [f](float x, float y) { return static_cast<float>(x + f * (static_cast<double>(y) - x)); };
    return {mix(a[0], b[0]), mix(a[1], b[1]), mix(a[2], b[2])};
}

Colour Map::at(double t) const {
    if (std::isnan(t)) return kNanColour;
    return at_point(t * static_cast<double>(count_ - 1));
}

// ---- colouring --------------------------------------------------------------------------

std::vector<float> colours(Values values, const Map& map, Range range, Colour nan) {
    check_order(range);
    const double last = static_cast<double>(map.count_ - 1);
    const double span = range.high - range.low;
    std::vector<float> out;
    out.reserve(3 * values.count);
    for (std::size_t i = 0; i < values.count; ++i) {
        const double v = values[i];
        Colour c = nan;
        if (!std::isnan(v)) {
            // An empty range: below it, above it, or on it (the middle).
            const double p = span > 0 ? (v - range.low) * last / span
                             : v < range.low ? 0
                             : v > range.low ? last
                                             : last / 2;
            c = map.at_point(p);
        }
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}

std::vector<float> colours(Values values, const Map& map) { return colours(values, map, range_of(values)); }

}  // namespace tavro::colormap
