# cmake --install into a staging folder, and the installed copy run as a user runs it.
if(HELP2MAN)
  set(y3d_man_pages_made 1)
else()
  set(y3d_man_pages_made 0)
endif()
add_test(NAME install
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/system/install.sh ${CMAKE_BINARY_DIR}
          ${y3d_man_pages_made})
# 77: a tool that the test needs is not installed.
set_tests_properties(install PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77
  REQUIRED_FILES "$<TARGET_FILE:y3d-demo>;${CMAKE_BINARY_DIR}/assets/teste.y3d")
