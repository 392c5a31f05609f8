# The host side: the GIF recorder, the terminal view's arithmetic, pacing and screenshots;
# a real window under Xvfb and a real terminal in tmux; a full disk.
find_package(GIF REQUIRED)

# A small program on the stand-in PC whose frames, palette changes and keys are known.
add_executable(y3d-probe host_probe.cpp)
target_link_libraries(y3d-probe PRIVATE y3d_host)
set_target_properties(y3d-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# The text screen that console bytes leave, as a PNG, for the window's text test.
add_executable(y3d-textshot text_shot.cpp)
target_link_libraries(y3d-textshot PRIVATE y3d_host)
set_target_properties(y3d-textshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

y3d_test(gif_test SOURCES gif_test.cpp LIBS y3d_host GIF::GIF PNG::PNG)
y3d_test(term_test SOURCES term_test.cpp LIBS y3d_host)
y3d_test(text_test SOURCES text_test.cpp LIBS y3d_host)
y3d_test(picture_test SOURCES picture_test.cpp LIBS y3d_host)
y3d_test(host_test SOURCES host_test.cpp LIBS y3d_host PNG::PNG)
foreach(t gif_test host_test)
  target_compile_definitions(${t} PRIVATE Y3D_PROBE="$<TARGET_FILE:y3d-probe>")
  add_dependencies(${t} y3d-probe)
endforeach()

foreach(t window_hotkeys window_session terminal_view terminal_restore disk_full
        record_signals)
  add_test(NAME ${t}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/system/${t}.sh $<TARGET_FILE:y3d-demo>
            ${CMAKE_BINARY_DIR}/assets $<TARGET_FILE:y3d-probe>)
  # 77: a tool that the test needs is not installed, or it needs root.
  set_tests_properties(${t} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77
    REQUIRED_FILES "$<TARGET_FILE:y3d-demo>;${CMAKE_BINARY_DIR}/assets/teste.y3d;$<TARGET_FILE:y3d-probe>")
endforeach()

add_test(NAME window_text
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/system/window_text.sh $<TARGET_FILE:y3d-demo>
          ${CMAKE_BINARY_DIR}/assets $<TARGET_FILE:y3d-textshot>)
set_tests_properties(window_text PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
# Each display test starts an X server of its own (system/lib.sh) and each terminal test a
# tmux server of its own: they share nothing, and run side by side with the rest.
