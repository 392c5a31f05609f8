# The graphics toolkit: flat triangles, smoothing, banked SVGA and the script runner.
y3d_test(poly_test SOURCES poly_test.cpp LIBS y3d_core)
y3d_test(smooth_test SOURCES smooth_test.cpp LIBS y3d_core)
y3d_test(svga_test SOURCES svga_test.cpp LIBS y3d_core)

# y3d-toolkit run as a user runs it.
y3d_test(toolkit_test SOURCES toolkit_test.cpp LIBS PNG::PNG NEEDS y3d-toolkit assets)
target_compile_definitions(toolkit_test PRIVATE Y3D_TOOLKIT="$<TARGET_FILE:y3d-toolkit>")
