# sources.cmake -- the source files that both the native build (src/) and the web page
# (web/) compile, named once here: a new file of the demonstration goes in this list only.
# Paths are absolute, so that either build can take them from wherever it runs.
set(y3d_src_dir ${CMAKE_CURRENT_LIST_DIR}/../src)
cmake_path(NORMAL_PATH y3d_src_dir)

# The stand-in PC: memory, ports, the adapter, the BIOS, keyboard and console.
set(y3d_platform_sources
  platform/pc.cpp platform/vga.cpp platform/bios.cpp platform/conio.cpp
  platform/keyscript.cpp platform/dos_keys.cpp platform/console.cpp platform/notice.cpp
  platform/font.cpp platform/cp850.cpp platform/machine.cpp platform/stdout_check.cpp)

# The demonstration and its toolkit, written against dos.h and conio.h only.
set(y3d_core_sources
  app/main.cpp app/scene.cpp app/frameloop.cpp app/present_transposed.cpp
  render3d/transform.cpp render3d/faces.cpp render3d/overdraw.cpp
  raster/buffers.cpp raster/tedge.cpp raster/tpoly_tables.cpp raster/tpoly_sums.cpp
  raster/tpoly_spans.cpp raster/tpoly_lanes.cpp raster/tpoly_forms.cpp raster/tpoly.cpp
  raster/poly.cpp raster/smooth.cpp
  display/video.cpp display/svga.cpp display/bmp.cpp)

# The host core that every back end shares, the page's included: the command line and the
# back-end choice, the picture's area, the text screen's pixels, captures and their PNG
# bytes, the pacing grid, the run's set-up.
set(y3d_host_common_sources platform/host/options.cpp platform/host/backend.cpp
  platform/host/picture.cpp platform/host/text_render.cpp platform/host/screen_image.cpp
  platform/host/pace.cpp platform/host/screen_seen.cpp platform/host/run_setup.cpp)
# stb_image_write.h, from Debian's libstb-dev; the page's build finds it outside its sysroot.
find_path(Y3D_STB_INCLUDE_DIR stb_image_write.h PATHS /usr/include PATH_SUFFIXES stb
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# Reading a whole file: the command line's key script needs it, on the page too. Indexed
# PNGs, deflated by stb_image_write, a header that compiles for the page too: its
# screenshots are the window's bytes.
set(y3d_read_file_sources platform/host/read_file.cpp)
set(y3d_png_sources platform/host/png_encode.cpp)

foreach(list y3d_platform_sources y3d_core_sources y3d_host_common_sources
        y3d_read_file_sources y3d_png_sources)
  list(TRANSFORM ${list} PREPEND ${y3d_src_dir}/)
endforeach()
