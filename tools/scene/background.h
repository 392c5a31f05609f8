// background.h -- a picture of any size made into the 320 × 200 background
#pragma once

#include "png_io.h"
#include "scene_data.h"

namespace y3d::scene {

// The screen shows its 320 × 200 pixels at 4:3, as a VGA monitor does: the picture is
// scaled to that shape and cropped to fill it, or with `letterbox` fitted whole between
// black bars; then dithered onto the palette.
image make_background_from(const png_picture& pic, bool letterbox, const palette& pal);

}  // namespace y3d::scene
