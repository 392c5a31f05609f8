// tedge.cpp -- the edge tables
#include "raster/tedge.h"

Tedge Tedge1[tedge_rows];
Tedge Tedge2[tedge_rows];
