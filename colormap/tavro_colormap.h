// tavro colormap: values into colours for setVertices, through named colour maps.
//
// Usage:
//
//     #include <OpenGL_lib.h>
//     #include <tavro_colormap.h>
//     using namespace tavro;
//     std::vector<float> error = ...;                        // one value per vertex
//     glout.setVertices(positions,
//                       colormap::colours(error, colormap::Map("viridis")),  // own min to max
//                       indices, DRAW_TRIANGLES);
//     // or a range of your choice; values outside it get the map's end colours:
//     colormap::colours(error, colormap::Map("coolwarm"), colormap::checked(-1, 1));
//
// The maps are their authors' published tables, reproduced exactly (colormap/tables.cpp):
//   viridis, magma, inferno, plasma  van der Walt and Smith (matplotlib's defaults since 2.0)
//   cividis                          Nunez, Anderton and Renslow (2018)
//   turbo                            Mikhailov (Google, 2019), a better rainbow
//   coolwarm                         Moreland (2009), diverging, CoolWarmFloat33
// A map is its table's points spread evenly from the range's low end to its high end; a
// value between two points is mixed linearly (in r, g, b) from them, so a value that falls
// on a point gets the published colour exactly. maps() lists the names.
//
// Errors are exceptions: colormap::Error (a std::invalid_argument) with a one-line
// message that can be shown to a user as it is, for an unknown map name and an empty or
// reversed range. Nothing else throws, apart from std::bad_alloc.
//
// Threads: everything here is a pure function of its arguments; any thread may call it.
//
// This header and its library (tavro::colormap in CMake, tavro-colormap in pkg-config)
// need nothing but the C++ standard library.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::colormap {

// An unknown map name or a range that is empty or reversed, as one line.
class Error : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A colour as setVertices takes it: r, g, b from 0 to 1.
struct Colour {
    float r, g, b;
};

// The colour of NaN values unless another is asked for: a middle grey, which no map
// here has at its ends.
constexpr Colour kNanColour{0.5f, 0.5f, 0.5f};

// The values to colour: `count` floats, the first at `first` and each next `stride`
// floats after the one before. Made from a vector of values as it is, or from one
// coordinate of a position array with coordinate().
// Expects: the floats to stay in place while it is used (it holds no copy).
struct Values {
    const float* first = nullptr;
    std::size_t count = 0;
    std::size_t stride = 1;

    Values(const std::vector<float>& values) : first(values.data()), count(values.size()) {}
    Values(const float* first_value, std::size_t value_count, std::size_t step)
        : first(first_value), count(value_count), stride(step) {}

    float operator[](std::size_t i) const { return first[i * stride]; }
};

// One coordinate of the positions (x, y, z per vertex) given to setVertices: axis 0 is
// x, 1 is y (height in the viewer's first view), 2 is z.
Values coordinate(const std::vector<float>& positions, int axis);

// The values from `low` (the map's first colour) to `high` (its last colour).
struct Range {
    double low = 0;
    double high = 1;
};

// The smallest and the largest of the values, NaN and infinities passed over; {0, 0}
// when no value is a finite number.
Range range_of(Values values);

// The range a user asks for, checked: throws Error for an empty range ("empty range 2 to
// 2"), a reversed one ("reversed range 3 to 1: the low end comes first") or an end that is
// not a finite number.
Range checked(double low, double high);

// A colour map by name, e.g. "viridis". Throws Error for a name it does not know
// ("unknown colour map 'x' (known: viridis, turbo, ...)"). Cheap to copy.
class Map {
public:
    explicit Map(std::string_view name);

    std::string_view name() const { return name_; }

    // The colour at `t`, from 0 (the lowest value) to 1 (the highest); t outside 0 to 1
    // gets the nearest end's colour, NaN kNanColour.
    Colour at(double t) const;

private:
    friend std::vector<float> colours(Values, const Map&, Range, Colour);
    Colour at_point(double p) const;  // p from 0 to the last point

    std::string_view name_;
    const float (*points_)[3];
    std::size_t count_;
};

// A map's name and a few words on what it looks like.
struct MapInfo {
    std::string_view name;
    std::string_view about;
};

// Every map, in the order of the table above as --help lists them: viridis first.
const std::vector<MapInfo>& maps();

// Colours for the values, three floats (r, g, b) per value in the values' order: the
// colour array that setVertices takes for a mesh whose vertices the values belong to.
// Values below the range get the map's first colour, values above it its last, NaN gets
// `nan`. An empty range (low == high) gives the map's middle colour to values equal to
// it. Throws Error for a reversed range (low > high).
std::vector<float> colours(Values values, const Map& map, Range range, Colour nan = kNanColour);

// The same over the values' own range, range_of(values).
std::vector<float> colours(Values values, const Map& map);

// The map itself as `count` colours, three floats (r, g, b) each, from its first colour
// (the low end) to its last (the high end), evenly spread between them: the colours a
// colour bar shows (GLcanvas::colour_bar()). One colour is the map's middle; 0 gives an
// empty array. The default of 256 is as fine as the finest map here.
std::vector<float> strip(const Map& map, std::size_t count = 256);

}  // namespace tavro::colormap
