// A folder for the files of one test process.
#pragma once

#include <filesystem>

namespace tavro_test {

// A new, empty folder under the system's temporary folder, made on the first call and
// given again on every later call of the same process. Made with mkdtemp: a folder named
// after the process number could hold the files of an earlier process that had the same
// number (numbers come round again in a long test run).
std::filesystem::path scratch_dir();

}  // namespace tavro_test
