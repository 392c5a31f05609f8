# The graphics toolkit: flat triangles, smoothing, banked SVGA and the script runner.
y3d_test(poly_test SOURCES poly_test.cpp LIBS y3d_core)
y3d_test(smooth_test SOURCES smooth_test.cpp LIBS y3d_core)
y3d_test(svga_test SOURCES svga_test.cpp LIBS y3d_core)
