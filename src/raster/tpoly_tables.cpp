// tpoly_tables.cpp -- Tpoly's corners
#include "raster/tpoly_tables.h"

Tpoint tp[3];
