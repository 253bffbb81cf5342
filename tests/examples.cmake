# The example programs: the mesh viewer's file reader on good and broken files (the
# reader itself and the real program), and the event-loop example run in a window.
tavro_add_test(test_mesh_file test_mesh_file.cpp ${PROJECT_SOURCE_DIR}/examples/mesh_file.cpp)
target_include_directories(test_mesh_file PRIVATE ${PROJECT_SOURCE_DIR}/examples)
target_compile_definitions(test_mesh_file PRIVATE
  TAVRO_MESH_VIEWER="$<TARGET_FILE:mesh_viewer>"
  TAVRO_EXAMPLE_DATA="${PROJECT_SOURCE_DIR}/examples/data")
add_dependencies(test_mesh_file mesh_viewer)

# Its waits for the window, the turning and the close add up to about a minute at most.
add_test(NAME example_event_loop
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/example_event_loop.sh
    $<TARGET_FILE:event_loop> $<TARGET_FILE:tavro_xclose> ${CMAKE_BINARY_DIR}/frames)
set_tests_properties(example_event_loop PROPERTIES TIMEOUT 120)
