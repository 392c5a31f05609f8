// golden_frames_test.cpp -- the tour of tests/golden/tour.keys, every recorded frame against
// the checksums kept in the tree, and its console text against the text kept there
//
// The model comparison (golden_test.cpp) says whether a frame is right; this one says
// whether it changed: a change of any pixel or palette entry shows in `git diff` of
// tests/golden/. After an intended change, remake them with
//     Y3D_REMAKE_GOLDEN=1 build/tests/golden_frames_test
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "png_read.h"
#include "run_demo.h"

namespace {

namespace fs = std::filesystem;

const std::string golden_dir = std::string(Y3D_SOURCE_DIR) + "/tests/golden";

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// CRC-32 of the frame's size, palette and pixels: any one changed pixel changes it.
std::string frame_sum(const indexed_png& frame)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    unsigned char size[4] = {uint8_t(frame.width >> 8), uint8_t(frame.width),
                             uint8_t(frame.height >> 8), uint8_t(frame.height)};
    crc = crc32(crc, size, 4);
    for (const png_color& c : frame.palette) {
        unsigned char rgb[3] = {c.red, c.green, c.blue};
        crc = crc32(crc, rgb, 3);
    }
    crc = crc32(crc, frame.pixels.data(), uInt(frame.pixels.size()));
    char text[9];
    std::snprintf(text, sizeof text, "%08lx", crc & 0xFFFFFFFFUL);
    return text;
}

// One line a frame: its file name and its sum.
std::string sums_of(const scratch_dir& frames)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(frames.path))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string sums;
    for (const fs::path& file : files) {
        indexed_png frame = png_read_indexed(file.string());
        EXPECT_TRUE(frame.ok) << file;
        sums += file.stem().string() + " " + frame_sum(frame) + "\n";
    }
    return sums;
}

// The first line where two texts differ, for a message that says where.
std::string first_difference(const std::string& want, const std::string& got)
{
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; line++) {
        bool more_a = bool(std::getline(a, la)), more_b = bool(std::getline(b, lb));
        if (!more_a && !more_b)
            return "none";
        if (la != lb || more_a != more_b)
            return "line " + std::to_string(line) + ": kept '" + (more_a ? la : "(end)") +
                   "', now '" + (more_b ? lb : "(end)") + "'";
    }
}

TEST(GoldenFrames, TheTourGivesTheFramesAndTextKeptInTheTree)
{
    scratch_dir frames("golden-frames");
    run_result r = run_command(std::string(Y3D_DEMO) + " --video none --dir " + Y3D_ASSETS +
                               " --keys @" + golden_dir + "/tour.keys --record " +
                               frames.path.string());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string sums = sums_of(frames);
    ASSERT_FALSE(sums.empty());

    if (std::getenv("Y3D_REMAKE_GOLDEN")) {
        std::ofstream(golden_dir + "/tour.frames", std::ios::binary) << sums;
        std::ofstream(golden_dir + "/tour.console", std::ios::binary) << r.out;
        GTEST_SKIP() << "remade " << golden_dir << "/tour.frames and tour.console";
    }
    std::string kept_sums = file_text(golden_dir + "/tour.frames");
    std::string kept_text = file_text(golden_dir + "/tour.console");
    EXPECT_TRUE(sums == kept_sums) << "frames differ at " << first_difference(kept_sums, sums);
    EXPECT_TRUE(r.out == kept_text) << "console text differs at "
                                    << first_difference(kept_text, r.out);
}

}  // namespace
