# embed_file.cmake -- writes a file's bytes as a C++ array, so that the program carries them.
#   cmake -DINPUT=FILE[.gz] -DOUTPUT=FILE.cpp -DNAME=SYMBOL [-DGZIP=PROGRAM] -P embed_file.cmake
# A gzip'd input (a Debian console font, say) is unpacked first. The array is NAME, its
# length NAME_size.
if(INPUT MATCHES "\\.gz$")
  set(plain ${OUTPUT}.bin)
  execute_process(COMMAND ${GZIP} -dc ${INPUT} OUTPUT_FILE ${plain} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${INPUT}")
  endif()
else()
  set(plain ${INPUT})
endif()
file(READ ${plain} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line.
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
  "// Made at build time from ${INPUT} by embed_file.cmake.\n"
  "#include <cstddef>\n\n"
  "extern const unsigned char ${NAME}[] = {\n    ${bytes}\n};\n"
  "extern const std::size_t ${NAME}_size = ${size};\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
if(NOT plain STREQUAL INPUT)
  file(REMOVE ${plain})
endif()
