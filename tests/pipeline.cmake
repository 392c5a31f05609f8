# The spinning object: transform and face order, textured triangles, frame loop, background,
# and whole runs of y3d-demo against an independent model of the arithmetic.
y3d_test(render3d_test SOURCES render3d_test.cpp LIBS y3d_core)
y3d_test(tpoly_test SOURCES tpoly_test.cpp LIBS y3d_core)
y3d_test(frameloop_test SOURCES frameloop_test.cpp LIBS y3d_core)
y3d_test(bmp_test SOURCES bmp_test.cpp LIBS y3d_core)
y3d_test(golden_test SOURCES golden_test.cpp LIBS PNG::PNG)
add_dependencies(golden_test y3d-demo)
y3d_test(tpoly_forms_test SOURCES tpoly_forms_test.cpp LIBS y3d_core)
y3d_test(present_test SOURCES present_test.cpp LIBS y3d_core)
