# The web page, built with emscripten and driven in headless Chromium.
add_test(NAME web_page
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/system/web_page.sh $<TARGET_FILE:y3d-demo>
          ${CMAKE_BINARY_DIR}/assets ${CMAKE_BINARY_DIR}/web ${PROJECT_SOURCE_DIR})
# 77: emscripten, Node.js or Chromium is not installed.
set_tests_properties(web_page PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
