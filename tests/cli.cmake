# Command lines, exit status and file messages of every program, run as a user runs them.
y3d_test(cli_test SOURCES cli_test.cpp LIBS y3d_host PNG::PNG)
target_compile_definitions(cli_test PRIVATE Y3D_TOOLKIT="$<TARGET_FILE:y3d-toolkit>"
                                            Y3D_SCENE="$<TARGET_FILE:y3d-scene>")
add_dependencies(cli_test y3d-demo y3d-toolkit y3d-scene assets)
