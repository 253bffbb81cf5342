// The PLY data: the records of every element, ASCII or binary in either byte order, into a
// mesh; the common binary layouts a whole record at a time.

#include "formats.h"
#include "ply.h"

#include <optional>

namespace tavro::meshfile::detail {
namespace {

// The values of an ASCII PLY file: one record a line.
class AsciiValues {
public:
    explicit AsciiValues(TextLines& r) : r_(r) {}

    void begin(const PlyElement& e, std::uint64_t i) {
        if (!r_.next(words_))
            r_.fail(ends_after(i, e.count, e.name));
        at_ = 0;
    }

    double value(Type t) {
        if (at_ >= words_.size()) r_.fail("fewer values on the line than its element has");
        const std::string_view word = words_[at_++];
        if (!is_whole(t)) return parse_any_number(r_, word);  // a coordinate may be NaN
        const long long v = parse_integer(r_, word);
        if (!fits(v, t)) r_.fail("value " + str(word) + " out of range for its type");
        return static_cast<double>(v);
    }

    void end() const {
        if (at_ < words_.size()) r_.fail("more values on the line than its element has");
    }

    [[noreturn]] void fail(const std::string& what) const { r_.fail(what); }

    std::string trailing_warning() { return warn_of_more_lines(r_); }

private:
    static bool fits(long long v, Type t) {
        static const long long low[] = {-128, 0, -32768, 0, -2147483648LL, 0};
        static const long long high[] = {127, 255, 32767, 65535, 2147483647LL, 4294967295LL};
        const int k = static_cast<int>(t);
        return v >= low[k] && v <= high[k];
    }

    TextLines& r_;
    Words words_;
    std::size_t at_ = 0;
};

// The values of a binary PLY file, in either byte order.
class BinaryValues {
public:
    BinaryValues(std::string_view data, const std::string& name, ByteOrder order)
        : data_(data), file_{name}, order_(order) {}

    void begin(const PlyElement& e, std::uint64_t i) { element_ = &e, record_ = i; }

    double value(Type t) {
        const std::size_t n = size_of(t);
        if (data_.size() - at_ < n) file_.fail(ends_after(record_, element_->count, element_->name));
        const char* p = data_.data() + at_;
        at_ += n;
        switch (t) {
        case Type::i8: return decode<std::int8_t>(p, order_);
        case Type::u8: return decode<std::uint8_t>(p, order_);
        case Type::i16: return decode<std::int16_t>(p, order_);
        case Type::u16: return decode<std::uint16_t>(p, order_);
        case Type::i32: return decode<std::int32_t>(p, order_);
        case Type::u32: return decode<std::uint32_t>(p, order_);
        case Type::f32: return decode<float>(p, order_);
        case Type::f64: return decode<double>(p, order_);
        }
        return 0;
    }

    void end() {}

    // The bytes not read yet, and passing over `n` of them (at most rest().size()).
    std::string_view rest() const { return data_.substr(at_); }
    void pass_over(std::size_t n) { at_ += n; }
    ByteOrder order() const { return order_; }

    [[noreturn]] void fail(const std::string& what) const {
        file_.fail(element_->name + " " + std::to_string(record_ + 1) + " of " + std::to_string(element_->count) +
                   ": " + what);
    }

    std::string trailing_warning() const {
        if (at_ == data_.size()) return {};
        return more_than_announced(file_, std::to_string(data_.size() - at_) + " bytes more");
    }

private:
    std::string_view data_;
    Place file_;
    ByteOrder order_;
    std::size_t at_ = 0;
    const PlyElement* element_ = nullptr;
    std::uint64_t record_ = 0;
};

// One Mesh::Property for each kScalar property of the element, in the file's order;
// returns, for each property, its place in m.properties (or none).
std::vector<std::size_t> add_scalar_properties(const PlyElement& e, const std::vector<Role>& roles, std::size_t room,
                                               Mesh& m) {
    std::vector<std::size_t> slots(roles.size(), 0);
    for (std::size_t k = 0; k < roles.size(); ++k) {
        if (roles[k] != kScalar) continue;
        slots[k] = m.properties.size();
        m.properties.push_back({e.properties[k].name, {}});
        m.properties.back().values.reserve(room);
    }
    return slots;
}

// ---- The common binary layouts, read straight ----
// Most binary files that writers make have vertices of x, y, z as floats (with red, green
// and blue as bytes) and faces of a byte count and int or uint vertex numbers. Their
// records are decoded here a whole record at a time, without the general loop's value by
// value conversion through double, which would take most of the time of opening a large file.
// They give the same floats in the same order. A record that the general loop would fail,
// or one cut short, is left to it, so that its message stays the same.

// Where each kept value lies in a vertex record of fixed size.
struct PlainVertex {
    std::size_t bytes = 0;          // of a record
    std::size_t at[kCorners] = {};  // the offset of x, y, z, red, green, blue
    bool coloured = false;
    struct Scalar {
        std::size_t at, slot;  // its offset, and its place in Mesh::properties
    };
    std::vector<Scalar> scalars;  // other values (normals, say), floats
};

// The layout of the element's records if they are plain vertices: x, y and z as floats,
// red, green and blue as bytes, each once, and other values as floats. `slots`: the
// places of the other values in Mesh::properties.
std::optional<PlainVertex> plain_vertex(const PlyElement& e, const std::vector<Role>& roles,
                                        const std::vector<std::size_t>& slots) {
    if (e.name != "vertex") return std::nullopt;
    PlainVertex layout;
    bool seen[kCorners] = {};
    for (std::size_t k = 0; k < roles.size(); ++k) {
        const Role role = roles[k];
        const Type wanted = role <= kZ || role == kScalar ? Type::f32 : Type::u8;
        if (role > kScalar || e.properties[k].type != wanted) return std::nullopt;
        if (role == kScalar) {
            layout.scalars.push_back({layout.bytes, slots[k]});
        } else {
            if (seen[role]) return std::nullopt;
            seen[role] = true;
            layout.at[role] = layout.bytes;
        }
        layout.bytes += size_of(wanted);
    }
    layout.coloured = seen[kRed] && seen[kGreen] && seen[kBlue];
    return layout;
}

// Reads the vertex records that the data holds whole; returns how many.
std::uint64_t read_plain_vertices(BinaryValues& in, const PlyElement& e, const PlainVertex& layout, Mesh& m) {
    const std::uint64_t n = std::min<std::uint64_t>(e.count, in.rest().size() / layout.bytes);
    const char* record = in.rest().data();
    const std::size_t first = m.vertices.size();
    m.vertices.resize(first + 3 * n);
    float* position = m.vertices.data() + first;
    float* colour = nullptr;
    if (layout.coloured) {
        m.colors.resize(first + 3 * n);
        colour = m.colors.data() + first;
    }
    for (std::uint64_t i = 0; i < n; ++i, record += layout.bytes) {
        for (int c = kX; c <= kZ; ++c) *position++ = decode<float>(record + layout.at[c], in.order());
        for (int c = kRed; colour && c <= kBlue; ++c)
            *colour++ = static_cast<float>(decode<std::uint8_t>(record + layout.at[c], in.order()) / 255.0);
        for (const PlainVertex::Scalar& v : layout.scalars)
            m.properties[v.slot].values.push_back(decode<float>(record + v.at, in.order()));
    }
    in.pass_over(n * layout.bytes);
    return n;
}

// The faces' only property, a list of vertex numbers with a byte count: its number type
// (int or uint), or nothing.
std::optional<Type> plain_face(const PlyElement& e, const std::vector<Role>& roles) {
    if (e.name != "face" || roles.size() != 1 || roles[0] != kCorners) return std::nullopt;
    const PlyProperty& p = e.properties[0];
    if (p.count_type != Type::u8 || (p.type != Type::i32 && p.type != Type::u32)) return std::nullopt;
    return p.type;
}

// A vertex number of type `t` (int or uint) at `p`, or none if it is out of range.
std::optional<std::uint32_t> plain_corner(const char* p, Type t, ByteOrder order, std::uint64_t vertices) {
    const std::int64_t v = t == Type::i32 ? std::int64_t{decode<std::int32_t>(p, order)}
                                          : std::int64_t{decode<std::uint32_t>(p, order)};
    if (v < 0 || static_cast<std::uint64_t>(v) >= vertices) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// Reads face records while they are whole and right; returns how many.
std::uint64_t read_plain_faces(BinaryValues& in, const PlyElement& e, Type type, std::uint64_t vertices, Mesh& m) {
    Corners corners;
    std::uint64_t i = 0;
    for (; i < e.count; ++i) {
        const std::string_view rest = in.rest();
        const std::size_t n = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]);
        if (n < 3 || rest.size() < 1 + 4 * n) break;
        corners.clear();
        for (std::size_t j = 0; j < n; ++j) {
            const std::optional<std::uint32_t> v = plain_corner(rest.data() + 1 + 4 * j, type, in.order(), vertices);
            if (!v) return i;
            corners.push_back(*v);
        }
        add_face(corners, m);
        in.pass_over(1 + 4 * n);
    }
    return i;
}

// The records at the start of the element that the common layouts read; the general
// loop reads the rest. Text has none.
template <class Values>
std::uint64_t read_plain_records(Values&, const PlyElement&, const std::vector<Role>&, const std::vector<std::size_t>&,
                                 std::uint64_t, Mesh&) {
    return 0;
}

std::uint64_t read_plain_records(BinaryValues& in, const PlyElement& e, const std::vector<Role>& roles,
                                 const std::vector<std::size_t>& slots, std::uint64_t vertices, Mesh& m) {
    if (const std::optional<PlainVertex> layout = plain_vertex(e, roles, slots))
        return read_plain_vertices(in, e, *layout, m);
    if (const std::optional<Type> type = plain_face(e, roles)) return read_plain_faces(in, e, *type, vertices, m);
    return 0;
}

// Reads every record of one element; keeps positions and colours of vertices and the
// corners of faces, passes over everything else.
template <class Values>
void read_ply_element_data(Values& in, const PlyElement& e, std::uint64_t vertices, std::size_t room, Mesh& m) {
    const std::vector<Role> roles = ply_roles(e);
    const std::vector<std::size_t> slots = add_scalar_properties(e, roles, room, m);
    const bool is_vertex = e.name == "vertex", is_face = e.name == "face";
    const bool coloured = is_vertex && has_roles(roles, kRed, kBlue);
    double scale[3] = {1, 1, 1};
    Corners corners;
    for (std::uint64_t i = read_plain_records(in, e, roles, slots, vertices, m); i < e.count && !e.properties.empty(); ++i) {
        in.begin(e, i);
        double kept[kCorners] = {};
        corners.clear();
        for (std::size_t k = 0; k < e.properties.size(); ++k) {
            const PlyProperty& p = e.properties[k];
            if (!p.list) {
                const double v = in.value(p.type);
                if (roles[k] < kCorners) kept[roles[k]] = v;
                if (roles[k] == kScalar) m.properties[slots[k]].values.push_back(to_float(v));
                if (roles[k] >= kRed && roles[k] <= kBlue) scale[roles[k] - kRed] = colour_scale(p.type);
                continue;
            }
            const double n = in.value(p.count_type);
            if (n < 0) in.fail("negative list length");
            for (double j = 0; j < n; ++j) {
                const double v = in.value(p.type);
                if (roles[k] != kCorners) continue;
                if (!(v >= 0 && v < static_cast<double>(vertices)) || v != std::floor(v))
                    in.fail(vertex_out_of_range(std::to_string(static_cast<long long>(v)), vertices));
                corners.push_back(static_cast<std::uint32_t>(v));
            }
            if (roles[k] == kCorners && corners.size() < 3) in.fail("a face needs at least 3 vertices");
        }
        in.end();
        if (is_face) add_face(corners, m);
        if (!is_vertex) continue;
        for (int c = kX; c <= kZ; ++c) m.vertices.push_back(to_float(kept[c]));
        for (int c = kRed; coloured && c <= kBlue; ++c) {
            const double v = kept[c] / scale[c - kRed];
            if (!(v >= 0 && v <= 1)) in.fail("colour value out of range");
            m.colors.push_back(static_cast<float>(v));
        }
    }
}

// The smallest number of bytes a record of `e` takes in the data.
std::size_t least_record_bytes(const PlyElement& e, bool binary) {
    std::size_t n = 0;
    for (const PlyProperty& p : e.properties) n += binary ? size_of(p.list ? p.count_type : p.type) : 2;
    return n;
}

template <class Values>
Mesh read_ply_data(Values& in, const PlyHeader& h, std::size_t data_bytes) {
    Mesh m;
    std::uint64_t vertices = 0;
    const auto room = [&](const PlyElement& e) {
        return affordable(e.count, data_bytes, least_record_bytes(e, h.encoding != Encoding::ascii));
    };
    for (const PlyElement& e : h.elements) {
        if (e.name == "vertex") vertices = e.count;
        if (e.name == "vertex") reserve_in_huge_pages(m.vertices, 3 * room(e)), reserve_in_huge_pages(m.colors, 3 * room(e));
        if (e.name == "face") reserve_in_huge_pages(m.triangles, 3 * room(e));
    }
    add_warning(m, h.passed_over);
    for (const PlyElement& e : h.elements) read_ply_element_data(in, e, vertices, room(e), m);
    add_warning(m, in.trailing_warning());
    return m;
}

}  // namespace

// `from_utf16`: the bytes are text converted from UTF-16, which cannot hold binary data.
Mesh parse_ply(std::string_view file, const std::string& name, bool from_utf16) {
    const std::string_view bytes = without_utf8_mark(file);
    TextLines r(bytes, name, 0, is_ply_remark);
    const PlyHeader h = read_ply_header(r);
    check_ply_header(r, h);
    const std::string_view data = bytes.substr(r.position());
    if (h.encoding == Encoding::ascii) {
        AsciiValues in(r);
        return finish(read_ply_data(in, h, data.size()), name);
    }
    if (from_utf16) Place{name}.fail("a UTF-16 text file cannot hold binary PLY data");
    BinaryValues in(data, name, h.encoding == Encoding::big ? ByteOrder::big : ByteOrder::little);
    return finish(read_ply_data(in, h, data.size()), name);
}

}  // namespace tavro::meshfile::detail
