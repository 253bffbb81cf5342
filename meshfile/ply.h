// The PLY reader's own (not installed): the header as read, shared by the reading of the
// header (ply_header.cpp) and that of the data (ply.cpp).
#pragma once

#include "text_lines.h"

namespace tavro::meshfile::detail {

enum class Type { i8, u8, i16, u16, i32, u32, f32, f64 };

inline std::size_t size_of(Type t) {
    static const std::size_t sizes[] = {1, 1, 2, 2, 4, 4, 4, 8};
    return sizes[static_cast<int>(t)];
}

inline bool is_whole(Type t) { return t != Type::f32 && t != Type::f64; }

// The largest value of a colour of type `t`: 1 for floats, 65535 for ushort, else 255.
inline double colour_scale(Type t) { return !is_whole(t) ? 1 : t == Type::u16 ? 65535 : 255; }

struct PlyProperty {
    std::string name;
    Type type;
    bool list = false;
    Type count_type = Type::u8;  // for a list
};

struct PlyElement {
    std::string name;
    std::uint64_t count;
    std::vector<PlyProperty> properties;
};

enum class Encoding { ascii, little, big };

struct PlyHeader {
    Encoding encoding = Encoding::ascii;
    std::vector<PlyElement> elements;
    std::string passed_over;  // the warning for header lines that are no PLY keyword, or empty
};

// Lines of remarks, whose text may be in any encoding.
inline bool is_ply_remark(std::string_view keyword) { return keyword == "comment" || keyword == "obj_info"; }

// What a property of the vertex or face element means here.
// kScalar: any other single value of a vertex, kept as a Mesh::Property.
enum Role : int { kX, kY, kZ, kRed, kGreen, kBlue, kCorners, kScalar, kNone };

// What each property of the element means here, in the element's order.
std::vector<Role> ply_roles(const PlyElement& e);

// Whether every role from `first` to `last` is among `roles`.
bool has_roles(const std::vector<Role>& roles, Role first, Role last);

// Reads the header up to "end_header"; leaves `r` at the first byte of the data.
PlyHeader read_ply_header(TextLines& r);

// The header describes one vertex element with x, y and z, and faces with whole vertex
// numbers.
void check_ply_header(const TextLines& r, const PlyHeader& h);

}  // namespace tavro::meshfile::detail
