// bmp_test.cpp -- loadbmp: orientation, palette entries, the signature, short and missing files
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "display/bmp.h"
#include "display/video.h"
#include "pc_fixture.h"
#include "platform/vga.h"
#include "run_demo.h"

namespace {

// A 320 × 200 8-bit file as a paint program writes it: 54 header bytes, 256 colour
// entries blue, green, red, 0, then the rows bottom first.
std::string bmp_file(uint8_t (*pixel)(int x, int y))
{
    // 1078 is 54 header bytes plus 256 entries of 4 bytes, and 64000 is 320 × 200. The zero fill
    // stands for each header field that is not set below.
    std::string f(1078 + 64000, '\0');
    f[0] = 'B', f[1] = 'M';
    // The offset of the pixels is stored low byte first: 1078 is 0x436, so byte 10 holds 0x36 and
    // byte 11 holds 0x04.
    f[10] = char(1078 & 0xFF), f[11] = char(1078 >> 8);
    f[14] = 40;
    for (int i = 0; i < 256; i++) {
        f[size_t(54 + 4 * i)] = char(255 - i);  // blue
        f[size_t(55 + 4 * i)] = char(i);        // green
        f[size_t(56 + 4 * i)] = char(i / 2);    // red
        f[size_t(57 + 4 * i)] = char(0x5A);     // reserved, never read
    }
    // Entry 7 leaves the ramp so that its three parts differ clearly once quartered: 255, 128 and
    // 4 give 63, 32 and 1, where the ramp would give 62, 1 and 0.
    f[54 + 4 * 7] = char(255), f[55 + 4 * 7] = char(128), f[56 + 4 * 7] = 4;
    for (int row = 0; row < 200; row++)
        for (int x = 0; x < 320; x++)
            f[size_t(1078 + row * 320 + x)] = char(pixel(x, 199 - row));
    return f;
}

// The screen starts filled with 9 and the palette with a gray ramp, so a test can tell a load that
// changed nothing from one that drew or set colours.
class Loadbmp : public PcTest {
protected:
    scratch_dir dir{"bmp"};
    std::string out;  // what loadbmp printed

    void SetUp() override
    {
        PcTest::SetUp();
        setmode(19);
        uint8_t gray[768];
        for (int i = 0; i < 768; i++)
            gray[i] = uint8_t(i / 3 % 64);
        std::memcpy(Pal_Array, gray, sizeof gray);
        setVGApalette(&Pal_Array[0][0]);
        std::memset(vga.memory, 9, 64000);
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    // Runs loadbmp with stdout swapped for a memory stream and keeps the text in out. The stream
    // must be closed before text and size are read, since closing flushes it, and the buffer then
    // belongs to the caller, who frees it.
    int load(const std::string& path)
    {
        char* text = nullptr;
        size_t size = 0;
        FILE* host_stdout = stdout;
        stdout = open_memstream(&text, &size);
        int result = loadbmp(path.c_str());
        std::fclose(stdout);
        stdout = host_stdout;
        out.assign(text, size);
        std::free(text);
        return result;
    }
};

TEST_F(Loadbmp, DrawsTheImageUprightWithItsPalette)
{
    // The pattern differs along both axes, so an upside-down picture shows: (0, 0) is 0 while (0,
    // 199) is 995 % 256 = 227.
    auto pattern = [](int x, int y) { return uint8_t((x * 3 + y * 5) % 256); };
    ASSERT_EQ(load(file("fundo.bmp", bmp_file(pattern))), 0);
    EXPECT_EQ(out, "");
    int wrong = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            wrong += vga.memory[y * 320 + x] != pattern(x, y);
    EXPECT_EQ(wrong, 0) << "screen row 0 comes from the last row of the file";
    EXPECT_EQ(vga.mode.number, 0x13);
    // blue 255, green 128, red 4 becomes red 1, green 32, blue 63
    EXPECT_EQ(Pal_Array[7][0], 1);
    EXPECT_EQ(Pal_Array[7][1], 32);
    EXPECT_EQ(Pal_Array[7][2], 63);
    for (int i = 0; i < 256; i++) {
        if (i == 7)
            continue;
        // Two divisions for red, one in bmp_file and one in the loader: entry 200 is stored as red
        // 100, green 200, blue 55 and must load as 25, 50 and 13.
        ASSERT_EQ(Pal_Array[i][0], i / 2 / 4) << i;
        ASSERT_EQ(Pal_Array[i][1], i / 4) << i;
        ASSERT_EQ(Pal_Array[i][2], (255 - i) / 4) << i;
    }
    EXPECT_EQ(0, std::memcmp(vga.dac, Pal_Array, 768)) << "the DAC holds the image's palette";
}

TEST_F(Loadbmp, TwoSignatureBytesAloneGiveWhiteAndColour255)
{
    // load redirects standard output only, so standard error is captured here around it.
    testing::internal::CaptureStderr();
    std::string path = file("bm.bmp", "BM");
    ASSERT_EQ(load(path), 0);
    EXPECT_EQ(out, "");
    // The loader goes on as it intends; the person at the host hears that the file is short.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "y3d: " + path + ": 2 bytes, a background has 65,078; the rest of the picture is "
              "colour 255\n");
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(Pal_Array[i][c], 63) << i;
    for (int i = 0; i < 64000; i++)
        ASSERT_EQ(vga.memory[i], 255) << i;
}

TEST_F(Loadbmp, AWrongSignatureIsRejectedAndChangesNothing)
{
    uint8_t dac[256][3];
    std::memcpy(dac, vga.dac, sizeof dac);
    std::string good = bmp_file([](int, int) { return uint8_t(1); });
    // Both letters must be capitals, in order and present: the cases cover wrong case, one byte,
    // no bytes and swapped bytes.
    struct { const char* name; std::string bytes; } cases[] = {
        {"lower.bmp", "bm" + good.substr(2)},
        {"one.bmp", "B"},
        {"empty.bmp", ""},
        {"reversed.bmp", "MB" + good.substr(2)},
    };
    for (auto& c : cases) {
        std::string path = file(c.name, c.bytes);
        EXPECT_EQ(load(path), 1) << c.name;
        EXPECT_EQ(out, "\nO arquivo " + path + " n\xC6o \x82 um BMP v\xA0lido.\n") << c.name;
        EXPECT_EQ(vga.memory[0], 9) << c.name;
        EXPECT_EQ(0, std::memcmp(dac, vga.dac, sizeof dac)) << c.name;
    }
}

TEST_F(Loadbmp, AMissingFileAsksForOneThatExists)
{
    // The path is not created, so the screen must keep its 9s and the mode its number.
    EXPECT_EQ(load(dir / "nothing.bmp"), 1);
    EXPECT_EQ(out, "Digite um arquivo que exista!");
    EXPECT_EQ(vga.memory[0], 9);
    EXPECT_EQ(vga.mode.number, 0x13);
}

}  // namespace
