// The table of formats: a new format is one row here and a file with its reader (see
// formats.h).

#include "formats.h"

namespace tavro::meshfile::detail {

const std::vector<FormatRow>& formats() {
    static const std::vector<FormatRow> table = {
        // format    extensions name   article reader     binary by size      reads the open file
        {Format::obj, {".obj"}, "OBJ", "an",   parse_obj, nullptr,            nullptr},
        {Format::off, {".off"}, "OFF", "an",   parse_off, nullptr,            nullptr},
        {Format::ply, {".ply"}, "PLY", "a",    parse_ply, nullptr,            nullptr},
        {Format::stl, {".stl"}, "STL", "an",   parse_stl, stl_binary_by_size, read_stl_binary_file},
    };
    return table;
}

}  // namespace tavro::meshfile::detail
