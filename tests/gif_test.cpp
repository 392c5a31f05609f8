// gif_test.cpp -- the animated GIF recorder, read back with giflib
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/host/gif_recorder.h"
#include "png_read.h"
#include "run_demo.h"

namespace {

namespace fs = std::filesystem;

// A GIF as a viewer shows it: every frame composited over the one before, as 0xRRGGBB.
struct shown_gif {
    // Stays false until the whole file has been read, so a caller checks it before the other
    // fields.
    bool ok = false;
    int width = 0, height = 0;
    std::vector<std::vector<uint32_t>> frames;
    // Hundredths of a second, one entry an image; -1 marks an image without a graphics control
    // block, which a plain 0 would hide.
    std::vector<int> delays;
    std::vector<bool> local_table;
    std::vector<int> areas;          // each image's stored width × height
    std::vector<uint32_t> global;    // the global colour table
    // Set when an image carries the NETSCAPE2.0 application block; the repeat count inside it is
    // not looked at.
    bool loops = false;
    int aspect = -1;                 // the logical screen's pixel aspect byte
};

// Decodes the whole file with giflib, then paints the images one after another on a single canvas
// and keeps a copy after each. A file that does not open or decode, or that has no global colour
// table, comes back with ok false.
shown_gif read_gif(const std::string& path)
{
    shown_gif out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return out;
    if (DGifSlurp(gif) != GIF_OK || !gif->SColorMap) {
        DGifCloseFile(gif, &error);
        return out;
    }
    auto rgb = [](const GifColorType& c) {
        return uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
    };
    out.width = gif->SWidth;
    out.aspect = gif->AspectByte;
    out.height = gif->SHeight;
    for (int i = 0; i < gif->SColorMap->ColorCount; i++)
        out.global.push_back(rgb(gif->SColorMap->Colors[i]));
    // Carries over from image to image: one that stores only a changed rectangle leaves the
    // earlier pixels around it. Each stored pixel is painted as opaque, with no transparent index
    // or disposal method applied.
    std::vector<uint32_t> canvas(size_t(out.width) * size_t(out.height), 0);
    for (int n = 0; n < gif->ImageCount; n++) {
        const SavedImage& image = gif->SavedImages[n];
        for (int e = 0; e < image.ExtensionBlockCount; e++) {
            const ExtensionBlock& b = image.ExtensionBlocks[e];
            // The block's bytes are not a terminated string, so the length is checked before the
            // 11 characters are compared.
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0)
                out.loops = true;
        }
        GraphicsControlBlock gcb{};
        out.delays.push_back(DGifSavedExtensionToGCB(gif, n, &gcb) == GIF_OK ? gcb.DelayTime
                                                                                 : -1);
        const GifImageDesc& d = image.ImageDesc;
        // An image's own colour table takes precedence over the global one, as the GIF format has
        // it.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        out.local_table.push_back(d.ColorMap != nullptr);
        out.areas.push_back(d.Width * d.Height);
        for (int y = 0; y < d.Height; y++)
            for (int x = 0; x < d.Width; x++)
                canvas[size_t(d.Top + y) * size_t(out.width) + size_t(d.Left + x)] =
                    rgb(map->Colors[image.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)]]);
        out.frames.push_back(canvas);
    }
    // Closing frees giflib's images and colour tables; by now everything in the result is a copy.
    DGifCloseFile(gif, &error);
    out.ok = true;
    return out;
}

// A palette entry as 0xRRGGBB, each component passed through dac_to_8bit so that it can be
// compared with a GIF colour table entry.
uint32_t colour(const screen_image& s, int index)
{
    return uint32_t(dac_to_8bit(s.palette[index][0])) << 16 |
           uint32_t(dac_to_8bit(s.palette[index][1])) << 8 | dac_to_8bit(s.palette[index][2]);
}

// The expected side of a comparison with shown_gif::frames: colours instead of indices, so it does
// not matter which index or table the GIF used for them.
std::vector<uint32_t> shown(const screen_image& s)
{
    std::vector<uint32_t> out;
    for (uint8_t p : s.pixels)
        out.push_back(colour(s, p));
    return out;
}

// A synthetic screen whose neighbouring pixels differ; the seed shifts the indices and leaves the
// palette alone. With seed 0, the pixel at (1, 1) is 7 + 13 = 20.
screen_image pattern(int w, int h, int seed)
{
    screen_image s;
    s.width = w;
    s.height = h;
    s.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            s.pixels[size_t(y) * size_t(w) + size_t(x)] = uint8_t((x * 7 + y * 13 + seed) & 0xFF);
    // The mask keeps components within 6 bits: entry 50 is 50, 71 & 63 = 7, 92 & 63 = 28. Colours
    // repeat every 64 entries, so equal colours do not prove equal indices.
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            s.palette[i][c] = uint8_t((i + c * 21) & 63);
    return s;
}

TEST(GifRecorder, FramesPalettesAndDelaysComeBackAsShown)
{
    scratch_dir dir("gif");
    std::string path = dir / "clip.gif";
    std::vector<screen_image> frames;
    screen_image a = pattern(320, 200, 0);
    frames.push_back(a);
    screen_image b = a;  // a small change: a few pixels in one corner of the screen
    // This is (318, 0) and the next is (5, 199), near opposite corners. Even one rectangle around
    // both, columns 5 to 318, covers 314 × 200 = 62800 pixels, which still passes the check for
    // less than 64000.
    b.pixels[318] = 9;
    b.pixels[199 * 320 + 5] = 9;
    frames.push_back(b);
    frames.push_back(b);  // nothing changed
    screen_image c = b;   // a new palette, same pixels
    c.palette[3][0] = 63;
    c.palette[200][2] = 0;
    frames.push_back(c);
    screen_image d = c;
    // Index 3 is one of the two entries changed in the frame before, so this pixel shows the right
    // colour only through the new palette.
    d.pixels[1000] = 3;
    frames.push_back(d);
    screen_image e = d;  // the first palette again
    std::memcpy(e.palette, a.palette, sizeof e.palette);
    frames.push_back(e);

    gif_recording gif;
    std::string error;
    // Fixed around gif_begin so that the permission check below does not depend on the umask the
    // tests run under; 022 leaves others the read bit.
    mode_t mask = umask(022);
    ASSERT_TRUE(gif_begin(gif, path, 50, error)) << error;  // one poll a tick: all shown
    umask(mask);
    for (const screen_image& f : frames)
        ASSERT_TRUE(gif_add_frame(gif, f, error)) << error;
    ASSERT_TRUE(gif_end(gif, error)) << error;

    // A clip to share: readable by all, as the umask allows.
    EXPECT_NE(fs::status(path).permissions() & fs::perms::others_read, fs::perms::none);
    shown_gif g = read_gif(path);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.width, 320);
    EXPECT_EQ(g.height, 200);
    EXPECT_TRUE(g.loops);
    ASSERT_EQ(g.frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); i++)
        EXPECT_TRUE(g.frames[i] == shown(frames[i])) << "frame " << i;
    EXPECT_EQ(g.delays, (std::vector<int>{2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(g.aspect, gif_pixel_aspect);
    // Only the frames whose palette is not the first one's carry a table of their own.
    EXPECT_EQ(g.local_table, (std::vector<bool>{false, false, false, true, true, false}));
    // The global table has to be the first frame's palette, entry for entry, or frames without a
    // local table would show wrong colours.
    ASSERT_EQ(g.global.size(), 256u);
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(g.global[size_t(i)], colour(a, i)) << "entry " << i;
    // Frames without a new palette store less than the whole screen.
    EXPECT_LT(g.areas[1], 320 * 200);
    EXPECT_LT(g.areas[2], 320 * 200);
    EXPECT_LT(g.areas[4], 320 * 200);
}

// The first frame fixes the GIF's size at 320 × 200. A larger screen then shows its top-left part,
// and a smaller one sits in the top-left corner with its own colour 0 around it.
TEST(GifRecorder, AnotherScreenSizeIsCutOrPadded)
{
    scratch_dir dir("gif");
    std::string path = dir / "sizes.gif";
    screen_image first = pattern(320, 200, 1);
    screen_image large = pattern(640, 400, 2);
    screen_image small = pattern(100, 50, 3);
    gif_recording gif;
    std::string error;
    // At 0 fps the first three polls each get a delay and the fourth gets none, so three frames
    // are the most this test can add and still find all of them in the file.
    ASSERT_TRUE(gif_begin(gif, path, 0, error)) << error;
    for (const screen_image* f : {&first, &large, &small})
        ASSERT_TRUE(gif_add_frame(gif, *f, error)) << error;
    ASSERT_TRUE(gif_end(gif, error)) << error;

    shown_gif g = read_gif(path);
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.frames.size(), 3u);
    EXPECT_EQ(g.width, 320);
    std::vector<uint32_t> big = shown(large), little = shown(small);
    uint32_t colour0 = colour(small, 0);  // what pads a smaller screen
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            size_t i = size_t(y) * 320 + size_t(x);
            EXPECT_EQ(g.frames[1][i], big[size_t(y) * 640 + size_t(x)]) << x << "," << y;
            uint32_t want = x < 100 && y < 50 ? little[size_t(y) * 100 + size_t(x)] : colour0;
            EXPECT_EQ(g.frames[2][i], want) << x << "," << y;
            // Stops at the first wrong pixel instead of reporting up to 64000 of them.
            if (::testing::Test::HasFailure())
                return;
        }
}

// After n polls the delays add up to the exact time rounded up to the next 2/100 s. At 70 fps,
// three polls last 4.29 hundredths and total 6; four last 5.71 and still total 6, so the fourth
// poll gets 0.
TEST(GifRecorder, PollsFallOnAFiftyHertzGridThatKeepsTheTotalTime)
{
    // fps, and the first polls' delays in hundredths (0: no tick shows the poll)
    struct row {
        int fps;
        std::vector<int> first;
    };
    const row rows[] = {
        {70, {2, 2, 2, 0, 2, 2, 0, 2}},
        {0, {2, 2, 2, 0, 2, 2, 0, 2}},  // unpaced: the VGA's 70 a second
        {50, {2, 2, 2, 2}},
        {30, {4, 4, 2, 4, 4, 2}},
        {25, {4, 4, 4}},
        {60, {2, 2, 2, 2, 2, 0}},
        {100, {2, 0, 2, 0}},
        {1, {100, 100}},
    };
    for (const row& r : rows) {
        for (size_t i = 0; i < r.first.size(); i++)
            EXPECT_EQ(gif_poll_delay(r.fps, long(i)), r.first[i])
                << r.fps << " fps, poll " << i;
        double rate = r.fps > 0 ? r.fps : 70;
        long total = 0;
        for (long n = 1; n <= 100000; n++) {
            int delay = gif_poll_delay(r.fps, n - 1);
            ASSERT_TRUE(delay == 0 || (delay >= 2 && delay % 2 == 0)) << delay;
            // Up to 50 polls a second, each spans at least one tick, so none may be dropped.
            ASSERT_TRUE(delay > 0 || rate > 50) << "a poll lost at " << r.fps << " fps";
            total += delay;
            double exact = double(n) * 100.0 / rate;
            // The total is never behind the exact time and always less than one tick ahead, so
            // rounding cannot build up over a long clip. The 1e-9 absorbs floating-point error
            // where both are equal, as after 7 polls at 70 fps.
            ASSERT_TRUE(total >= exact - 1e-9 && total < exact + 2.0)
                << r.fps << " fps after " << n << " polls: " << total;
        }
    }
}

TEST(GifRecorder, NoFrameLeavesNoFileAndAnUnwritablePathIsAnError)
{
    scratch_dir dir("gif");
    gif_recording gif;
    std::string error;
    ASSERT_TRUE(gif_begin(gif, dir / "empty.gif", 70, error)) << error;
    EXPECT_TRUE(gif_end(gif, error)) << error;
    EXPECT_FALSE(fs::exists(dir / "empty.gif"));

    // The parent folders do not exist, and the failure has to come from gif_begin, before any
    // frame is added, with the path in its message.
    EXPECT_FALSE(gif_begin(gif, dir / "no/such/folder/x.gif", 70, error));
    EXPECT_NE(error.find("no/such/folder/x.gif"), std::string::npos) << error;
}

// The ending .gif decides, in either case; the bare word without a dot does not count, nor does a
// name with a slash after it.
TEST(GifRecorder, NamesThatMeanAGif)
{
    EXPECT_TRUE(gif_path("clip.gif"));
    EXPECT_TRUE(gif_path("/tmp/CLIP.GIF"));
    EXPECT_FALSE(gif_path("frames"));
    EXPECT_FALSE(gif_path("gif"));
    EXPECT_FALSE(gif_path("clip.gif/"));
}

// What gifsicle, another reader, makes of a clip: `images` images, each shown for at least
// 2/100 s; their total delay in hundredths, or -1.
int gifsicle_info(const std::string& path, size_t images)
{
    run_result r = run_command("gifsicle --info " + path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::to_string(images) + (images == 1 ? " image" : " images")),
              std::string::npos) << r.out;
    int total = 0, delays = 0;
    for (size_t at = r.out.find("delay "); at != std::string::npos;
         at = r.out.find("delay ", at + 1)) {
        double seconds = std::atof(r.out.c_str() + at + 6);
        // Rounded because the product can fall just short: 0.29 * 100 is slightly below 29 in a
        // double and would be cut to 28.
        int hundredths = int(std::lround(seconds * 100));
        EXPECT_GE(hundredths, 2) << r.out.substr(at, 12);
        total += hundredths;
        delays++;
    }
    // An image listed without a delay leaves the count short, which the sum alone might not show.
    EXPECT_EQ(size_t(delays), images) << r.out;
    return r.status == 0 ? total : -1;
}

// The same scripted run twice: once as PNG files, once as a GIF; the GIF shows the PNGs.
TEST(GifRecording, ShowsThePngFramesOfTheSameRun)
{
    scratch_dir dir("gifrun");
    // At 50 fps every poll becomes a frame; at 0 the polls count as 70 a second and some are
    // dropped, which exercises the skipping below.
    for (const char* fps : {"50", "0"}) {
        std::string common = std::string(Y3D_PROBE) + " --video none --fps " + fps +
                             " --keys '~30 esc' --record ";
        run_result png_run = run_command(common + dir / "png");
        ASSERT_EQ(png_run.status, 0) << png_run.err;
        run_result gif_run = run_command(common + dir / "run.gif");
        ASSERT_EQ(gif_run.status, 0) << gif_run.err;

        shown_gif g = read_gif(dir / "run.gif");
        ASSERT_TRUE(g.ok);
        // Each frame of the GIF is the PNG of a poll that a tick showed, in order.
        size_t frame = 0;
        int local_tables = 0, total = 0;
        for (long poll = 0; poll < 31; poll++) {
            int delay = gif_poll_delay(std::atoi(fps), poll);
            total += delay;
            // A dropped poll still has its PNG, so the poll number moves on while the GIF's frame
            // index stays.
            if (delay == 0)
                continue;
            // Guards the indexing below when the GIF has too few frames; the comparison after the
            // loop catches too many.
            ASSERT_LT(frame, g.frames.size()) << fps << " fps";
            char name[32];
            std::snprintf(name, sizeof name, "%06ld.png", poll + 1);
            indexed_png png = png_read_indexed(dir / "png/" + name);
            ASSERT_TRUE(png.ok) << name;
            std::vector<uint32_t> want;
            for (uint8_t p : png.pixels)
                want.push_back(uint32_t(png.palette[p].red) << 16 |
                               uint32_t(png.palette[p].green) << 8 | png.palette[p].blue);
            EXPECT_TRUE(g.frames[frame] == want)
                << "poll " << poll + 1 << " at " << fps << " fps";
            EXPECT_EQ(g.delays[frame], delay);
            local_tables += g.local_table[frame];
            frame++;
        }
        EXPECT_EQ(frame, g.frames.size()) << fps << " fps";
        // 31 polls: 31/50 s is 62 hundredths, 31/70 s rounds up to the grid's 46.
        EXPECT_EQ(total, std::string(fps) == "50" ? 62 : 46);
        EXPECT_EQ(gifsicle_info(dir / "run.gif", g.frames.size()), total) << fps << " fps";
        // The probe changes its palette every tenth frame.
        EXPECT_GT(local_tables, 0);
        // The next rate records into the same folder, and PNGs left from this run could stand in
        // for ones it failed to write.
        fs::remove_all(dir / "png");
    }
}

}  // namespace
