# View transforms, the interactive viewer, the cube-chain demo and its tour.
tavro_add_test(test_view test_view.cpp)
tavro_add_test(test_viewer test_viewer.cpp)

tavro_add_test(test_demo test_demo.cpp)
target_link_libraries(test_demo PRIVATE tavro_demo_mesh)

# End to end: the demo program driven with the mouse and keyboard on a virtual display
# of its own, its screenshots checked (they stay in demo-tour/ in the build folder).
add_executable(tavro_shot_stats e2e/shot_stats.cpp)
target_compile_options(tavro_shot_stats PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra>)
add_test(NAME demo_tour
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/demo_tour.sh
          $<TARGET_FILE:tavro_demo> $<TARGET_FILE:tavro_xclose> $<TARGET_FILE:tavro_shot_stats>
          ${CMAKE_BINARY_DIR}/demo-tour)
set_tests_properties(demo_tour PROPERTIES TIMEOUT 180)
