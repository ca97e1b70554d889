# The SDL canvas, text measurer and offscreen target.
list(APPEND PELMORA_CANVAS_TESTS ${CMAKE_SOURCE_DIR}/tests/platform/canvas_test.cpp)
