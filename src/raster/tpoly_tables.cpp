// tpoly_tables.cpp -- Tpoly's corners and edge tables
#include "raster/tpoly_tables.h"

Tedge Tedge1[tedge_rows];
Tedge Tedge2[tedge_rows];
Tpoint tp[3];
