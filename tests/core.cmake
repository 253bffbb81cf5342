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
