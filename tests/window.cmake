# End to end: the window on a desktop, on a virtual display of its own, bare and under a
# window manager (openbox): covered and uncovered, resized, maximised, shrunk to one pixel
# and back, and its title and class. Pictures stay in window-behaviour/ in the build folder.
add_executable(tavro_sized_viewer e2e/sized_viewer.cpp)
target_link_libraries(tavro_sized_viewer PRIVATE tavro::tavro tavro_demo_mesh)
target_compile_options(tavro_sized_viewer PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra>)
add_executable(tavro_xcover tools/xcover.cpp)
target_link_libraries(tavro_xcover PRIVATE X11::X11)
foreach(mode bare openbox)
  add_test(NAME window_behaviour_${mode}
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh
      bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/window_behaviour.sh ${mode}
      $<TARGET_FILE:tavro-view> $<TARGET_FILE:event_loop> $<TARGET_FILE:tavro_sized_viewer>
      $<TARGET_FILE:tavro_xcover> $<TARGET_FILE:tavro_xclose> ${PROJECT_SOURCE_DIR}/examples/data
      ${CMAKE_BINARY_DIR}/window-behaviour)
  set_tests_properties(window_behaviour_${mode} PROPERTIES TIMEOUT 180)
endforeach()

# The window while the stream is read: new sizes, exposure, title, fixed size, the timer
# service and the reader's sleep.
tavro_add_test(test_window test_window.cpp)
target_link_libraries(test_window PRIVATE X11::X11)
