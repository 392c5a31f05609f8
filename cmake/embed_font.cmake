# embed_font.cmake -- y3d_embed_font: a Debian console font (console-data) built into a
# target, so that an installed program needs no file of it. Both the native build (src/) and
# the web page (web/) include this.
#   y3d_embed_font(TARGET VARIABLE SYMBOL HEIGHT DEFAULT_FILE PURPOSE)
# VARIABLE is the cache entry that names the font; the target gets the array SYMBOL and its
# length SYMBOL_size (embed_file.cmake), which font_read_psf reads.
find_program(Y3D_GZIP gzip REQUIRED)

function(y3d_embed_font target variable symbol height default_file purpose)
  set(${variable} ${default_file} CACHE FILEPATH
      "8 x ${height} PSF console font for ${purpose} (code page 850, or with a Unicode table)")
  set(font ${${variable}})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "No font for ${purpose} at ${font}: install console-data "
                        "(scripts/deps) or set ${variable} to an 8 x ${height} PSF font")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}_data.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${font} -DGZIP=${Y3D_GZIP} -DOUTPUT=${out}
            -DNAME=${symbol} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_file.cmake
    DEPENDS ${font} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_file.cmake
    COMMENT "Embedding the font ${font}")
  target_sources(${target} PRIVATE ${out})
endfunction()
