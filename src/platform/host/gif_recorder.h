// gif_recorder.h -- every recorded poll as one frame of an animated GIF
#pragma once

#include <string>
#include <vector>

#include "platform/host/output_file.h"
#include "platform/host/screen_image.h"

struct GifFileType;

// Frames go in on a 50 Hz grid, since viewers slow delays under 2/100 s: each 2/100 s
// shows the screen of the last poll before it. Polls come `fps` times a second (70 when 0);
// this is how long, in hundredths, the grid shows poll number `poll` (from 0): a multiple
// of 2, or 0 when the next poll comes before a tick does. The first n polls add up to
// n / fps s rounded up to the grid.
int gif_poll_delay(int fps, long poll);

// The logical screen's pixel aspect byte: (38 + 15) / 64, the nearest to 5 : 6.
constexpr int gif_pixel_aspect = 38;

// The GIF takes the first frame's size and palette as its screen and global colour table;
// a frame with another palette carries it as a local colour table. A frame of another size
// is cut or padded with colour 0 to the GIF's screen.
struct gif_recording {
    std::string path;
    int fps = 0;
    GifFileType* file = nullptr;
    output_file out;              // under a temporary name until gif_end
    long frames_end = 0;          // the file's length after the last whole frame
    long polls = 0;               // screens given
    long frames = 0;              // screens stored
    int width = 0, height = 0;
    uint8_t global[256][3]{};     // 6-bit DAC values of the global table
    uint8_t previous[256][3]{};   // the palette of the frame before
    std::vector<uint8_t> shown;   // what a viewer shows after the frame before
    bool warned_size = false;
};

// Starts the file under a temporary name beside `path`; false with the reason in `error`.
bool gif_begin(gif_recording& gif, const std::string& path, int fps, std::string& error);
bool gif_add_frame(gif_recording& gif, const screen_image& image, std::string& error);
// Finishes the file and gives it its name. After a failed write (a full disk) the frames
// written whole are kept: the file is cut after the last of them and closed there, and the
// reason is in `error`. With no frame at all there is no picture to show: no file is left.
bool gif_end(gif_recording& gif, std::string& error);

// True when `path` names a GIF (ends in .gif, in any case).
bool gif_path(const std::string& path);
