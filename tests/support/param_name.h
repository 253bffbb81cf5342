// Names the rows of a table of test cases: each row's `name` field becomes the suffix of
// its test name, so every row shows as a test of its own in CTest.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tavro_test {

struct ParamName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace tavro_test

// Defines how GoogleTest prints a row of the table type `Case`: by its name. Without it
// the row's raw bytes (pointers included) would show in every CTest test name. Use it in
// the namespace that declares `Case`.
#define TAVRO_PRINT_CASE_AS_NAME(Case) \
    [[maybe_unused]] inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
