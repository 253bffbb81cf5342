// The PLY header: the encoding, the elements and their properties, read and checked, and
// what each property means here.

#include "ply.h"

namespace tavro::meshfile::detail {
namespace {

// Turns the header's lines into a PlyHeader and gives each property its meaning. read_ply_header
// picks a parser by the first word of each line, and the parsers share the growing PlyHeader, so a
// property belongs to the element pushed last. ply_roles then derives roles from element and
// property names alone, and check_ply_header judges the header by them. Reading does not run that
// check, so a caller has to do so before relying on x, y and z being there.
struct TypeName {
    const char* name;
    Type type;
};
const TypeName kTypeNames[] = {
    {"char", Type::i8},   {"int8", Type::i8},     {"uchar", Type::u8},  {"uint8", Type::u8},
    {"short", Type::i16}, {"int16", Type::i16},   {"ushort", Type::u16}, {"uint16", Type::u16},
    {"int", Type::i32},   {"int32", Type::i32},   {"uint", Type::u32},  {"uint32", Type::u32},
    {"float", Type::f32}, {"float32", Type::f32}, {"double", Type::f64}, {"float64", Type::f64},
};

// One warning for the header lines that begin with no PLY keyword: how many, and where
// the first one is.
class PassedOverLines {
public:
    void add(const TextLines& r, std::string_view first_word) {
        // The place is taken now because the reader has moved on by the time warning() runs; later
        // calls only raise the count.
        if (count_++ == 0) first_ = r.place().tell(""), word_ = str(first_word);
    }
    std::string warning() const {
        // An empty text stands for no such lines, and add_warning drops it.
        if (count_ == 0) return {};
        return first_ + "passed over " + count_of(count_, "header line") + " that begin" + (count_ == 1 ? "s" : "") +
               " with no PLY keyword (the first with '" + word_ + "')";
    }

private:
    std::size_t count_ = 0;
    std::string first_;  // "FILE:LINE: " of the first
    std::string word_;
};

Type ply_type(const TextLines& r, std::string_view word) {
    for (const TypeName& t : kTypeNames)
        if (word == t.name) return t.type;
    // No return follows, so this relies on fail() never coming back.
    r.fail("unknown property type '" + str(word) + "'");
}

void read_ply_format(const TextLines& r, const Words& words, PlyHeader& h) {
    if (words.size() != 3) r.fail("expected 'format ENCODING 1.0'");
    if (words[1] == "ascii")
        h.encoding = Encoding::ascii;
    else if (words[1] == "binary_little_endian")
        h.encoding = Encoding::little;
    else if (words[1] == "binary_big_endian")
        h.encoding = Encoding::big;
    else
        r.fail("unknown format '" + str(words[1]) + "'");
}

void read_ply_element(const TextLines& r, const Words& words, PlyHeader& h) {
    if (words.size() != 3) r.fail("expected 'element NAME COUNT'");
    const long long n = parse_integer(r, words[2]);
    // Tested while still signed: -1 cast to 64 unsigned bits would be a huge count. The upper
    // limit keeps vertex numbers at 4294967294 or below, which leaves the largest 32-bit value
    // free as kLeftOut in reading.cpp.
    if (n < 0 || n > std::numeric_limits<std::uint32_t>::max()) r.fail("bad count " + str(words[2]));
    h.elements.push_back({str(words[1]), static_cast<std::uint64_t>(n), {}});
}

void read_ply_property(const TextLines& r, const Words& words, PlyHeader& h) {
    // Guards the back() below, which is undefined on an empty vector.
    if (h.elements.empty()) r.fail("a property before any element");
    PlyProperty p;
    // Both conditions matter: 'property list x' has three words, so it takes the other branch and
    // fails with 'list' as an unknown type.
    if (words.size() == 5 && words[1] == "list") {
        p.list = true;
        p.count_type = ply_type(r, words[2]);
        if (!is_whole(p.count_type)) r.fail("a list's count must be of a whole-number type");
        p.type = ply_type(r, words[3]);
    } else if (words.size() == 3) {
        p.type = ply_type(r, words[1]);
    } else {
        r.fail("expected 'property TYPE NAME' or 'property list COUNT-TYPE TYPE NAME'");
    }
    // The name comes last in both forms, as word 2 or word 4 counted from 0.
    p.name = str(words.back());
    h.elements.back().properties.push_back(std::move(p));
}

// The names that writers give a vertex's position and colour.
bool names_role(std::string_view name, Role role) {
    // Indexed by Role, so the order must follow kX to kBlue (0 to 5); a later role would read past
    // the end.
    static const std::vector<std::string_view> names[] = {
        {"x"}, {"y"}, {"z"}, {"red", "r", "diffuse_red"}, {"green", "g", "diffuse_green"}, {"blue", "b", "diffuse_blue"}};
    return std::find(names[role].begin(), names[role].end(), name) != names[role].end();
}

Role vertex_role(const PlyProperty& p) {
    if (p.list) return kNone;
    // 'diffuse_green' matches at k = 4, kGreen, while 'nx' matches nothing and becomes kScalar.
    for (int k = kX; k <= kBlue; ++k)
        if (names_role(p.name, static_cast<Role>(k))) return static_cast<Role>(k);
    return kScalar;
}

}  // namespace

PlyHeader read_ply_header(TextLines& r) {
    Words words;
    if (!r.next(words)) r.fail("empty file");
    if (words.size() != 1 || words[0] != "ply") r.fail("not a PLY file (it must begin with 'ply')");
    PlyHeader h;
    PassedOverLines passed_over;
    // Needed because encoding starts as ascii, so the header itself cannot show whether a format
    // line was read.
    bool has_format = false;
    while (true) {
        if (!r.next(words)) r.fail("the file ends before 'end_header'");
        const std::string_view key = words[0];
        // Leaves before another next(), which would consume the first of the data as a header
        // line.
        if (key == "end_header") break;
        if (key == "format")
            read_ply_format(r, words, h), has_format = true;
        else if (key == "element")
            read_ply_element(r, words, h);
        else if (key == "property")
            read_ply_property(r, words, h);
        else if (!is_ply_remark(key))
            passed_over.add(r, key);  // an exporter's own line, such as "Created by ..."
    }
    if (!has_format) r.fail("no 'format' line in the header");
    h.passed_over = passed_over.warning();
    return h;
}

std::vector<Role> ply_roles(const PlyElement& e) {
    std::vector<Role> roles;
    for (const PlyProperty& p : e.properties) {
        Role role = kNone;
        if (e.name == "vertex") role = vertex_role(p);
        if (e.name == "face" && p.list && (p.name == "vertex_indices" || p.name == "vertex_index")) role = kCorners;
        // Pushed even for kNone, so that roles[k] always belongs to e.properties[k].
        roles.push_back(role);
    }
    return roles;
}

bool has_roles(const std::vector<Role>& roles, Role first, Role last) {
    // Counts through the enumerators, so kX to kZ tests 0, 1 and 2; reordering Role would change
    // what a range covers.
    for (int k = first; k <= last; ++k)
        if (std::find(roles.begin(), roles.end(), static_cast<Role>(k)) == roles.end()) return false;
    return true;
}

void check_ply_header(const TextLines& r, const PlyHeader& h) {
    bool has_vertices = false;
    for (const PlyElement& e : h.elements) {
        const std::vector<Role> roles = ply_roles(e);
        // Runs before the vertex test because the corners belong to the face element, which the
        // continue below skips.
        for (std::size_t k = 0; k < roles.size(); ++k)
            if (roles[k] == kCorners && !is_whole(e.properties[k].type))
                r.fail("the face element's vertex numbers must be of a whole-number type");
        if (e.name != "vertex") continue;
        if (has_vertices) r.fail("more than one vertex element in the header");
        if (!has_roles(roles, kX, kZ)) r.fail("the vertex element has no x, y and z");
        if (e.count == 0) r.fail("no vertices in the file");
        has_vertices = true;
    }
    // Faces are not required: a file of vertices alone passes.
    if (!has_vertices) r.fail("no vertex element in the header");
}

}  // namespace tavro::meshfile::detail
