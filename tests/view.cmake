# View transforms, the interactive viewer, the cube-chain demo and its tour.
tavro_add_test(test_view test_view.cpp)
tavro_add_test(test_viewer test_viewer.cpp)
# The drags after a fit: about the fitted mesh's centre.
tavro_add_test(test_viewer_pivot test_viewer_pivot.cpp)
# The view as a whole: fit, reset, standard views, the pose kept and given back.
tavro_add_test(test_view_pose test_view_pose.cpp)
# Picking: the point under a pixel against the exact one, and the viewer's pick key.
tavro_add_test(test_pick test_pick.cpp)

tavro_add_test(test_demo test_demo.cpp)
target_link_libraries(test_demo PRIVATE tavro_demo_mesh)

# End to end: the demo program driven with the mouse and keyboard on a virtual display
# of its own, its screenshots checked (they stay in demo-tour/ in the build folder).
add_executable(tavro_shot_stats e2e/shot_stats.cpp)
add_test(NAME demo_tour
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/demo_tour.sh
          $<TARGET_FILE:tavro_demo> $<TARGET_FILE:tavro_xclose> $<TARGET_FILE:tavro_shot_stats>
          ${CMAKE_BINARY_DIR}/demo-tour)
set_tests_properties(demo_tour PROPERTIES TIMEOUT 180)

# End to end: a real mouse drag on a 100,000-triangle sphere, and what the picture does
# once the button is released (screenshots stay in drag-under-load/ in the build folder).
add_executable(tavro_sphere_viewer e2e/sphere_viewer.cpp)
target_link_libraries(tavro_sphere_viewer PRIVATE tavro::tavro)
add_test(NAME drag_under_load
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/drag_under_load.sh
          $<TARGET_FILE:tavro_sphere_viewer> $<TARGET_FILE:tavro_xclose> ${CMAKE_BINARY_DIR}/drag-under-load)
set_tests_properties(drag_under_load PROPERTIES TIMEOUT 180)

# End to end: tavro-view's pick key with a real pointer and keyboard on a grid of known
# file coordinates (its file and output stay in pick-key/ in the build folder). It moves
# the pointer, so it runs on a virtual display of its own.
add_test(NAME pick_key
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/pick_key.sh
          $<TARGET_FILE:tavro-view> $<TARGET_FILE:tavro_xclose> ${CMAKE_BINARY_DIR}/pick-key)
set_tests_properties(pick_key PROPERTIES TIMEOUT 120)

# End to end: tavro-view --watch on a file rewritten, renamed over, saved as editors do,
# written slowly, cut short and removed, checked on screenshots of the window (they stay
# in watch-file/ in the build folder); prints the time from a change to its picture and
# the idle wake-ups while watching. It screenshots its window, so it runs on a virtual
# display of its own.
add_test(NAME watch_file
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/watch_file.sh
          $<TARGET_FILE:tavro-view> $<TARGET_FILE:tavro_xclose> ${CMAKE_BINARY_DIR}/watch-file)
set_tests_properties(watch_file PROPERTIES TIMEOUT 120)

# End to end: tavro-view with two files in a real window: the pick key names the file, F1
# and F2 hide and show them, the window matches the -o picture, and --watch shows a
# rewritten second file (screenshots stay in view-files/ in the build folder). It moves
# the pointer, so it runs on a virtual display of its own.
add_test(NAME view_files
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/view_files.sh
          $<TARGET_FILE:tavro-view> $<TARGET_FILE:tavro_xclose> ${CMAKE_BINARY_DIR}/view-files)
set_tests_properties(view_files PROPERTIES TIMEOUT 120)
