// present_transposed.h -- the present of the frame loop as a transpose of 16 × 16 blocks
#pragma once

namespace y3d {

// Virtual onto the screen's top-left 160 × 100 pixels, the same bytes that plotasm writes
// pixel by pixel: column-major blocks turned row-major straight into the window.
void present_transposed();

}  // namespace y3d
