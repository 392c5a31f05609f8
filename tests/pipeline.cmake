# The spinning object: transform and face order, textured triangles, frame loop, background,
# and whole runs of y3d-demo against an independent model of the arithmetic.
y3d_test(render3d_test SOURCES render3d_test.cpp LIBS y3d_core)
y3d_test(tpoly_test SOURCES tpoly_test.cpp LIBS y3d_core)
