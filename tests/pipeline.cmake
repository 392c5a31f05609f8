# The spinning object: transform and face order, textured triangles, frame loop, background,
# and whole runs of y3d-demo against an independent model of the arithmetic.
y3d_test(render3d_test SOURCES render3d_test.cpp LIBS y3d_core NEEDS assets)
y3d_test(tpoly_test SOURCES tpoly_test.cpp LIBS y3d_core)
y3d_test(frameloop_test SOURCES frameloop_test.cpp LIBS y3d_core)
y3d_test(bmp_test SOURCES bmp_test.cpp LIBS y3d_core)
y3d_test(golden_test SOURCES golden_test.cpp LIBS y3d_platform PNG::PNG NEEDS y3d-demo assets)
y3d_test(golden_frames_test SOURCES golden_frames_test.cpp LIBS PNG::PNG NEEDS y3d-demo assets)
y3d_test(tpoly_forms_test SOURCES tpoly_forms_test.cpp LIBS y3d_core NEEDS assets)
y3d_test(present_test SOURCES present_test.cpp LIBS y3d_core)

# The recorded triangles are what their generator writes, byte for byte.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME bench_triangles_regenerate
    COMMAND sh -c "\"$0\" \"$1\" \"$3\" >/dev/null && cmp \"$2\" \"$3\""
            ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/bench/gen_triangles.py
            ${PROJECT_SOURCE_DIR}/bench/triangles.txt ${CMAKE_CURRENT_BINARY_DIR}/triangles.txt)
endif()
