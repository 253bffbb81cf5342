/*
 * Makes one temporary folder and keeps its path in a local static for the rest of the process.
 */
#include "scratch_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace tavro_test {

std::filesystem::path scratch_dir() {
    static const std::filesystem::path dir = [] {
        std::string name = (std::filesystem::temp_directory_path() / "tavro_test_XXXXXX").string();
        // Overwrites the X's in place, so `name` then holds the real path.
        if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder like " + name);
        return std::filesystem::path(name);
    }();
    return dir;
}

}  // namespace tavro_test
