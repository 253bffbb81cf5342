// Runs a program as a child process and collects what it writes and how it ends.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavro_test {

struct ChildResult {
    int exit_status = -1;  // -1 when the child did not exit normally
    int signal = 0;        // the signal that ended it, if any
    std::string out;       // standard output
    std::string err;       // standard error
};

// Runs `argv` with the current environment plus `env` (NAME, VALUE; an empty VALUE
// removes NAME), waiting at most `timeout_s` seconds before killing it.
ChildResult run_child(const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::string>>& env = {},
                      int timeout_s = 30);

}  // namespace tavro_test
