// gif_recorder.cpp -- the recorder's animated GIF: indexed frames as the screen holds them
#include "platform/host/gif_recorder.h"
#include "platform/host/host_notice.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string gif_error(int code)
{
    const char* text = GifErrorString(code);
    return text ? text : "unknown error";
}

ColorMapObject* colour_map(const uint8_t (&palette)[256][3])
{
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (!map)
        return nullptr;
    uint32_t rgb[256];
    screen_palette_rgb(palette, rgb);
    for (int i = 0; i < 256; i++)
        map->Colors[i] = {uint8_t(rgb[i] >> 16), uint8_t(rgb[i] >> 8), uint8_t(rgb[i])};
    return map;
}

bool fail(gif_recording& gif, std::string& error, const char* what, int code)
{
    if (gif.out.error)
        error = output_error(gif.out);
    else
        error = "cannot write " + gif.path + " (" + what + "): " + gif_error(code);
    return false;
}

// giflib's writes, through the file that is renamed at the end.
int gif_out(GifFileType* file, const GifByteType* data, int length)
{
    auto* out = static_cast<output_file*>(file->UserData);
    return output_write(*out, data, size_t(length)) ? length : 0;
}

bool put_header(gif_recording& gif, const screen_image& image, std::string& error)
{
    gif.width = image.width;
    gif.height = image.height;
    std::memcpy(gif.global, image.palette, sizeof gif.global);
    ColorMapObject* map = colour_map(gif.global);
    if (!map) {
        error = "cannot write " + gif.path + ": out of memory";
        return false;
    }
    // Delays and looping are GIF89a extensions.
    EGifSetGifVersion(gif.file, true);
    // The 4:3 look: (38 + 15) / 64 is the nearest the format gets to 320 × 200's 5 : 6.
    gif.file->AspectByte = gif_pixel_aspect;
    int ok = EGifPutScreenDesc(gif.file, gif.width, gif.height, 8, 0, map);
    GifFreeMapObject(map);
    if (ok != GIF_OK)
        return fail(gif, error, "screen", gif.file->Error);
    // Loop for ever, as a clip to share is watched.
    static const char netscape[] = "NETSCAPE2.0";
    static const unsigned char loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif.file, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif.file, 11, netscape) != GIF_OK ||
        EGifPutExtensionBlock(gif.file, 3, loop) != GIF_OK ||
        EGifPutExtensionTrailer(gif.file) != GIF_OK)
        return fail(gif, error, "loop", gif.file->Error);
    gif.shown.assign(size_t(gif.width) * size_t(gif.height), 0);
    return true;
}

}  // namespace

int gif_poll_delay(int fps, long poll)
{
    long rate = fps > 0 ? fps : 70;
    // Tick k, at k / 50 s, shows the last poll at or before it: poll n, from n / rate s on,
    // is shown by the ticks from ceil(50 n / rate) up to the next poll's first.
    auto first_tick = [rate](long n) { return (n * 50 + rate - 1) / rate; };
    return int(2 * (first_tick(poll + 1) - first_tick(poll)));
}

bool gif_begin(gif_recording& gif, const std::string& path, int fps, std::string& error)
{
    gif = gif_recording{};
    gif.path = path;
    gif.fps = fps;
    if (!output_open(gif.out, path, error))
        return false;
    int code = 0;
    gif.file = EGifOpen(&gif.out, gif_out, &code);
    if (!gif.file) {
        output_abandon(gif.out);
        error = "cannot write " + path + ": " + gif_error(code);
        return false;
    }
    return true;
}

bool gif_add_frame(gif_recording& gif, const screen_image& image, std::string& error)
{
    if (!gif.file)
        return true;
    int delay = gif_poll_delay(gif.fps, gif.polls++);
    if (delay == 0)
        return true;  // replaced by the next poll before any tick showed it
    if (gif.frames == 0 && !put_header(gif, image, error))
        return false;
    if ((image.width != gif.width || image.height != gif.height) && !gif.warned_size) {
        gif.warned_size = true;
        auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
        host_notice(gif.path + ": a " + size(image.width, image.height) +
                    " screen is cut to the GIF's " + size(gif.width, gif.height));
    }

    // The frame at the GIF's size: cut, or padded with colour 0.
    std::vector<uint8_t> frame(gif.shown.size(), 0);
    int w = std::min(image.width, gif.width), h = std::min(image.height, gif.height);
    for (int y = 0; y < h; y++)
        std::memcpy(&frame[size_t(y) * size_t(gif.width)],
                    &image.pixels[size_t(y) * size_t(image.width)], size_t(w));

    // Only the rectangle that changed is stored, over the frame before; a new palette
    // recolours every pixel, so the whole frame goes in then.
    bool same_palette =
        gif.frames > 0 && std::memcmp(gif.previous, image.palette, sizeof gif.previous) == 0;
    int left = 0, top = 0, right = gif.width - 1, bottom = gif.height - 1;
    if (same_palette) {
        left = gif.width;
        top = gif.height;
        right = bottom = -1;
        for (int y = 0; y < gif.height; y++)
            for (int x = 0; x < gif.width; x++) {
                size_t i = size_t(y) * size_t(gif.width) + size_t(x);
                if (frame[i] != gif.shown[i]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        if (right < 0)  // nothing changed: one pixel carries the frame's delay
            left = right = top = bottom = 0;
    }

    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType gce[4];
    EGifGCBToExtension(&gcb, gce);
    if (EGifPutExtension(gif.file, GRAPHICS_EXT_FUNC_CODE, 4, gce) != GIF_OK)
        return fail(gif, error, "frame", gif.file->Error);

    ColorMapObject* local = nullptr;
    if (std::memcmp(gif.global, image.palette, sizeof gif.global) != 0) {
        local = colour_map(image.palette);
        if (!local) {
            error = "cannot write " + gif.path + ": out of memory";
            return false;
        }
    }
    // giflib drops its copy of the frame before's local table, unfreed, when this frame has
    // none: free it first.
    if (!local && gif.file->Image.ColorMap) {
        GifFreeMapObject(gif.file->Image.ColorMap);
        gif.file->Image.ColorMap = nullptr;
    }
    int ok = EGifPutImageDesc(gif.file, left, top, right - left + 1, bottom - top + 1, false,
                              local);
    if (local)
        GifFreeMapObject(local);
    if (ok != GIF_OK)
        return fail(gif, error, "frame", gif.file->Error);
    for (int y = top; y <= bottom; y++)
        if (EGifPutLine(gif.file, &frame[size_t(y) * size_t(gif.width) + size_t(left)],
                        right - left + 1) != GIF_OK)
            return fail(gif, error, "pixels", gif.file->Error);

    gif.shown.swap(frame);
    std::memcpy(gif.previous, image.palette, sizeof gif.previous);
    gif.frames++;
    gif.frames_end = gif.out.written;
    return true;
}

bool gif_end(gif_recording& gif, std::string& error)
{
    if (!gif.file)
        return true;
    int code = 0;
    bool ok = EGifCloseFile(gif.file, &code) == GIF_OK && !gif.out.error;
    gif.file = nullptr;
    if (gif.frames == 0) {
        output_abandon(gif.out);
        return true;
    }
    if (ok)
        return output_commit(gif.out, error);
    // Cut after the last whole frame, where the trailer goes: a shorter clip, but whole.
    error = gif.out.error ? output_error(gif.out) : "cannot write " + gif.path + ": " +
                                                       gif_error(code);
    static const GifByteType trailer = ';';
    std::string ignored;
    if (output_truncate(gif.out, gif.frames_end) && output_write(gif.out, &trailer, 1))
        output_commit(gif.out, ignored);
    else
        output_abandon(gif.out);
    return false;
}
