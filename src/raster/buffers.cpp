// buffers.cpp -- the fixed buffers shared by the frame loop, the rasteriser and the loader
#include "raster/buffers.h"

uint8_t Virtual[viewport_width * viewport_height];
uint8_t VrtBack[80 * 60];
uint8_t textable[texture_count * texture_size];
