# Mesh ingestion (stored arrays, dropped bad input, culling and lighting switches) and
# frames read back in every draw mode.
tavro_add_test(test_mesh test_mesh.cpp)
tavro_add_test(test_frames test_frames.cpp)
# The scene: several meshes, each in its own style and place, in frames, picking and fitting.
tavro_add_test(test_scene test_scene.cpp)
# A mesh of the scene made again from what the GL holds: the same pixels, picks and fit.
tavro_add_test(test_scene_read_back test_scene_read_back.cpp)

# The two renderers: the same scenes drawn by both, and which one a program gets. The
# probe draws a scene in a process of its own; its second build runs on a GL that says it
# is OpenGL 1.4 without GLSL.
add_executable(tavro_scene_probe probes/scene_probe.cpp)
target_link_libraries(tavro_scene_probe PRIVATE tavro::tavro)
add_executable(tavro_scene_probe_gl14 probes/scene_probe.cpp probes/gl14_double.cpp)
target_link_libraries(tavro_scene_probe_gl14 PRIVATE tavro::tavro SDL::SDL OpenGL::GL ${CMAKE_DL_LIBS})
tavro_add_test(test_renderers test_renderers.cpp)
target_compile_definitions(test_renderers PRIVATE TAVRO_SCENE_PROBE="$<TARGET_FILE:tavro_scene_probe>"
  TAVRO_SCENE_PROBE_GL14="$<TARGET_FILE:tavro_scene_probe_gl14>")
add_dependencies(test_renderers tavro_scene_probe tavro_scene_probe_gl14)
# Pictures saved by screenshot() and the viewer's key, decoded with libpng.
tavro_add_test(test_screenshot test_screenshot.cpp)
target_link_libraries(test_screenshot PRIVATE PNG::PNG)
# Smooth and flat shading: facets, sharp edges, the program's normals, the key s.
tavro_add_test(test_shading test_shading.cpp)
# Text over the mesh: text(), label(), clear_text() in frames and pictures, the key h, and
# the example labels.
tavro_add_test(test_text test_text.cpp)
target_compile_definitions(test_text PRIVATE TAVRO_LABELS_EXAMPLE="$<TARGET_FILE:labels>")
add_dependencies(test_text labels)

# The colour bar: its marks, and the bar over frames and pictures.
tavro_add_test(test_colour_bar test_colour_bar.cpp)
# Pictures drawn in tiles against the same pictures drawn whole.
tavro_add_test(test_picture_tiles test_picture_tiles.cpp)

# The light beside the eye or at it, with its ambient part: lit colours in frames.
tavro_add_test(test_lighting test_lighting.cpp)
target_link_libraries(test_lighting PRIVATE tavro::colormap)

# add_mesh() in a style of its own: the picture and style of add_mesh() and then
# set_mesh_style().
tavro_add_test(test_add_mesh_style test_add_mesh_style.cpp)
