# What must allocate nothing: refresh, and records read and handled. The program counts
# every operator new, so it has no frame capture (reading frames back allocates).
add_executable(test_allocations test_allocations.cpp support/alloc_count.cpp support/leak_check.cpp)
target_include_directories(test_allocations PRIVATE support)
target_link_libraries(test_allocations PRIVATE tavro::tavro SDL::SDL GTest::gtest GTest::gtest_main)
tavro_register_tests(test_allocations)
