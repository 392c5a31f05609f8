# The scene tool writes what the loader reads.
y3d_test(scene_tool_test SOURCES scene_tool_test.cpp LIBS y3d_scene_lib)
