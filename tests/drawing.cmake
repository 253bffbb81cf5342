# Mesh ingestion (stored arrays, dropped bad input, culling and lighting switches) and
# frames read back in every draw mode.
tavro_add_test(test_mesh test_mesh.cpp)
tavro_add_test(test_frames test_frames.cpp)
