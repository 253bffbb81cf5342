# The mesh-file and colour-map components and the programs: the file readers on good and
# broken files (the reader itself and the real program), the colour maps, the event-loop
# example and tavro-view run in a window.
# tavro_add_viewer_test(NAME SOURCES...): a test program that runs tavro-view and reads
# the example data.
function(tavro_add_viewer_test name)
  tavro_add_test(${name} ${ARGN})
  target_compile_definitions(${name} PRIVATE
    TAVRO_MESH_VIEWER="$<TARGET_FILE:tavro-view>"
    TAVRO_EXAMPLE_DATA="${PROJECT_SOURCE_DIR}/examples/data"
    TAVRO_VERSION_TEXT="${PROJECT_VERSION}")
  add_dependencies(${name} tavro-view)
endfunction()

tavro_add_viewer_test(test_mesh_file test_mesh_file.cpp)
target_link_libraries(test_mesh_file PRIVATE tavro::meshfile)

# tavro-view -o: pictures with the batch options, faults, and no display at all.
tavro_add_viewer_test(test_view_picture test_view_picture.cpp)
# tavro-view with several files: their places and colours, --colour-by over all of them,
# --axes, --grid, --info, and a file among them that cannot be read.
tavro_add_viewer_test(test_view_files test_view_files.cpp)

# The viewer's key table as tavro-view --help, the README and the header show it.
tavro_add_viewer_test(test_key_table test_key_table.cpp)
target_compile_definitions(test_key_table PRIVATE TAVRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The background: its colour and alpha in frames and pictures, from the library and from
# tavro-view's options.
tavro_add_viewer_test(test_background test_background.cpp)

# Smooth edges along silhouettes, in the library's pictures and tavro-view's, and in the
# window as the X server shows it (read from the screen, so on a display of its own).
tavro_add_viewer_test(test_edges OWN_DISPLAY test_edges.cpp)
target_link_libraries(test_edges PRIVATE X11::X11)

# The colour maps against their published tables, with nothing of a window.
tavro_add_test(test_colormap test_colormap.cpp)
target_link_libraries(test_colormap PRIVATE tavro::colormap)

# Its waits for the window, the turning and the close add up to about a minute at most.
add_test(NAME example_event_loop
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/example_event_loop.sh
    $<TARGET_FILE:event_loop> $<TARGET_FILE:tavro_xclose> ${CMAKE_BINARY_DIR}/frames)
set_tests_properties(example_event_loop PROPERTIES TIMEOUT 120)

# The programs that read files, in a real window: small files in their own colours and
# nothing else, or in the colours of a property through a colour map; the example
# mesh_file on the shipped wave.ply.
add_test(NAME example_tavro_view
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/example_tavro_view.sh
    $<TARGET_FILE:tavro-view> $<TARGET_FILE:tavro_xclose> ${CMAKE_BINARY_DIR}/frames $<TARGET_FILE:mesh_file>)
set_tests_properties(example_tavro_view PROPERTIES TIMEOUT 120)

# Overlays that grow with the picture: the library's overlay_scale() and tavro-view's
# --font-scale, measured in pictures.
tavro_add_viewer_test(test_overlay_scale test_overlay_scale.cpp)
