tavro_add_test(test_canvas test_canvas.cpp)
