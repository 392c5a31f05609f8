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

# The Debian package: scripts/package in a build folder of the test's own, the .deb's files,
# lintian, and the unpacked program run. It builds the whole project once more (a few
# minutes): `ctest -L package` runs it alone, `ctest -LE package` leaves it out. The package
# is never built with the sanitizers, so their build leaves it out.
if(NOT Y3D_SANITIZE AND NOT Y3D_FUZZ)
  add_test(NAME package
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/system/package.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_BINARY_DIR})
  set_tests_properties(package PROPERTIES LABELS package TIMEOUT 1200 SKIP_RETURN_CODE 77
    REQUIRED_FILES "$<TARGET_FILE:y3d-demo>;${CMAKE_BINARY_DIR}/assets/teste.y3d")
endif()
