# The scene tool writes what the loader reads.
y3d_test(scene_tool_test SOURCES scene_tool_test.cpp LIBS y3d_scene_lib)

# Each module includes only modules below it: no include circle in src/, web/ or tools/;
# the demonstration takes nothing from the platform but dos.h, conio.h and notice.h, and
# neither the platform nor the page includes the application.
add_test(NAME layers_test
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P
          ${CMAKE_CURRENT_SOURCE_DIR}/system/layers.cmake)

# The bundled cube and the trails check, against the demonstration's own 3D stages.
y3d_test(scene_view_test SOURCES scene_view_test.cpp LIBS y3d_scene_lib)

# y3d-scene's commands as a user drives them; ImageMagick makes pictures and reads the BMP;
# y3d-demo shows the exported colours.
y3d_test(scene_cli_test SOURCES scene_cli_test.cpp LIBS y3d_scene_lib NEEDS y3d-demo)

# Objects to and from 3D tools as OBJ; a chosen palette's colour 0. ImageMagick makes
# pictures.
y3d_test(scene_obj_test SOURCES scene_obj_test.cpp LIBS y3d_scene_lib)

# y3d-scene on a full disk leaves no half-written file; 77 (skipped) without root.
add_test(NAME scene_full_disk
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/system/scene_full_disk.sh $<TARGET_FILE:y3d-scene>)
set_tests_properties(scene_full_disk PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
