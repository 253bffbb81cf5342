# The canvas core: window set-up, the event stream, the timer, and how a program ends.
tavro_add_test(test_canvas test_canvas.cpp)
tavro_add_test(test_events test_events.cpp)
tavro_add_test(test_timer test_timer.cpp)

# Run as a child process by test_fatal: opens the canvas, or asks for a timer that SDL
# refuses, and reports when SDL_Quit runs.
add_executable(tavro_open_probe probes/open_probe.cpp)
target_link_libraries(tavro_open_probe PRIVATE tavro::tavro SDL::SDL ${CMAKE_DL_LIBS})

tavro_add_test(test_fatal test_fatal.cpp)
target_compile_definitions(test_fatal PRIVATE TAVRO_OPEN_PROBE="$<TARGET_FILE:tavro_open_probe>")
add_dependencies(test_fatal tavro_open_probe)

# Preloaded by test_display: records each connection that a process makes to its X
# display. Built without sanitizers, as it runs inside programs built with or without.
add_library(tavro_display_recorder MODULE tools/display_connections.cpp)
target_compile_options(tavro_display_recorder PRIVATE -fno-sanitize=all)
target_link_libraries(tavro_display_recorder PRIVATE ${CMAKE_DL_LIBS})

# How programs meet the display at start-up: they run as child processes.
tavro_add_test(test_display test_display.cpp)
target_compile_definitions(test_display PRIVATE
  TAVRO_DISPLAY_RECORDER="$<TARGET_FILE:tavro_display_recorder>"
  TAVRO_OPEN_PROBE="$<TARGET_FILE:tavro_open_probe>"
  TAVRO_PICTURE_EXAMPLE="$<TARGET_FILE:picture>"
  TAVRO_MESH_VIEWER="$<TARGET_FILE:tavro-view>"
  TAVRO_EXAMPLE_DATA="${PROJECT_SOURCE_DIR}/examples/data")
add_dependencies(test_display tavro_display_recorder tavro_open_probe picture tavro-view)
