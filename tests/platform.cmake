# The stand-in PC, the display primitives, the scene loader and the start-up.
y3d_test(platform_test SOURCES platform_test.cpp LIBS y3d_platform)
y3d_test(pc_test SOURCES pc_test.cpp LIBS y3d_platform)
y3d_test(display_test SOURCES display_test.cpp LIBS y3d_core)
y3d_test(scene_test SOURCES scene_test.cpp LIBS y3d_core)
y3d_test(startup_test SOURCES startup_test.cpp LIBS y3d_host PNG::PNG NEEDS y3d-demo assets)

# A real window under Xvfb shows what the recorder wrote.
add_test(NAME window_preview
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/system/window_preview.sh $<TARGET_FILE:y3d-demo>
          ${CMAKE_BINARY_DIR}/assets $<TARGET_FILE:y3d-toolkit> ${PROJECT_SOURCE_DIR}/examples)
set_tests_properties(window_preview PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77
  REQUIRED_FILES "$<TARGET_FILE:y3d-demo>;${CMAKE_BINARY_DIR}/assets/teste.y3d;$<TARGET_FILE:y3d-toolkit>")
