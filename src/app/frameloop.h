// frameloop.h -- the spinning object: present, restore, one key, advance, draw; until Esc
#pragma once

#include <cstdint>

#include "app/scene.h"
#include "render3d/transform.h"

namespace y3d {

// The loop's state, set when frameloop starts; kept after it returns.
extern olho_H olho;              // z from -1000 to 100, x and y stay 0
extern int16_t dx, dy, dz;       // angle steps per frame, -30..30
extern int16_t ax, ay, az;       // angles 0..359
extern int16_t maxx, midx, maxy, midy;
extern int16_t inch;             // this frame's key code, 0 for none
extern int16_t exit;             // 1 once Esc is read: the frame ends and the loop with it

// Called by main after the background is on the screen: the viewport and its central block
// are taken from the screen as it is, then the frames run until Esc.
void frameloop(Yface_H (&face)[face_count + 1], Yvertex_H (&vertex)[vertex_count + 1]);

// The first two steps of every frame, as frameloop takes them (the benchmarks time them):
// Virtual onto the screen's top-left 160 × 100 pixels, then VrtBack into its central block.
void present();
void restore();

// The forms of present; both leave the same screen. `plain` is the system's loop, plotasm
// for every pixel; `transposed` (the default) turns 16 × 16 blocks of the column-major
// viewport into rows of the screen.
enum class present_form : uint8_t { plain, transposed };
present_form present_current_form();
void present_use_form(present_form form);

}  // namespace y3d
