# sources.cmake -- the source files that both the native build (src/) and the web page
# (web/) compile, named once here: a new file of the demonstration goes in this list only.
# Paths are absolute, so that either build can take them from wherever it runs.
set(y3d_src_dir ${CMAKE_CURRENT_LIST_DIR}/../src)
cmake_path(NORMAL_PATH y3d_src_dir)

# The stand-in PC: memory, ports, the adapter, the BIOS, keyboard and console.
set(y3d_platform_sources
  platform/pc.cpp platform/vga.cpp platform/bios.cpp platform/conio.cpp
  platform/keyscript.cpp platform/console.cpp platform/notice.cpp platform/font.cpp
  platform/cp850.cpp platform/machine.cpp)

# The demonstration and its toolkit, written against dos.h and conio.h only.
set(y3d_core_sources
  app/main.cpp app/scene.cpp app/frameloop.cpp
  render3d/transform.cpp render3d/faces.cpp
  raster/buffers.cpp raster/tpoly.cpp raster/tpoly_lanes.cpp raster/tpoly_sums.cpp
  raster/poly.cpp raster/smooth.cpp
  display/video.cpp display/svga.cpp display/bmp.cpp)

# The host's command line and back-end choice, which need no host library.
set(y3d_host_common_sources platform/host/options.cpp platform/host/backend.cpp
  platform/host/picture.cpp)

# Reading a whole file: the command line's key script needs it, on the page too.
set(y3d_read_file_sources platform/host/read_file.cpp)

foreach(list y3d_platform_sources y3d_core_sources y3d_host_common_sources
        y3d_read_file_sources)
  list(TRANSFORM ${list} PREPEND ${y3d_src_dir}/)
endforeach()
