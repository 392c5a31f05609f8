// startup_test.cpp -- y3d-demo from the prompt to the credits, as a user runs it
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/scene.h"
#include "png_read.h"
#include "run_demo.h"

namespace {

namespace fs = std::filesystem;

// Runs the demo as a separate process without a window, feeds it scripted keys or standard input,
// and judges it by exit status, console text and the PNG frames it records. The expected preview
// is rebuilt from the bytes of the scene file itself, so pixels and palette are compared with the
// source data. Where no picture is compared, the number of recorded frames shows which path the
// run took. Each run records into its own scratch directory, because leftover frames would spoil
// those counts.
std::string demo(const std::string& args)
{
    return std::string(Y3D_DEMO) + " --video none " + args;
}

// The leading space lets callers append this straight after another argument.
std::string assets_dir()
{
    return std::string(" --dir ") + Y3D_ASSETS;
}

std::vector<uint8_t> asset_scene()
{
    // Stream buffer iterators read raw bytes; formatted extraction would skip those that look like
    // white space.
    std::ifstream in(std::string(Y3D_ASSETS) + "/teste.y3d", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int png_count(const scratch_dir& dir)
{
    int n = 0;
    for (auto& e : fs::directory_iterator(dir.path))
        n += e.path().extension() == ".png";
    return n;
}

// DOS console text in code page 850, with CR LF line ends; 0xC6 is the ã of Versão. The literal is
// split after \x87 because a hex escape takes every hex digit that follows, and the "a" of "ar"
// would become part of it.
constexpr char dos_report[] =
    "Lendo dados de teste.y3d:\r\nConf: OK.  Vers\xC6o: 1\r\n"
    "Texturas: 6  Objetos: 1  Levels: 1  Jogadores: 1\r\n"
    "\r\nPressione T para ver as texturas, ou qualquer tecla para come\x87" "ar";

// Split after \xE4 for the same reason: the "e" of "es" is a hex digit. The credits follow the
// prompt with no line break between them.
constexpr char dos_credits[] =
    "y3d - vetores 3D em tempo real\r\n\r\nVetores 3D com Back Face Culling\r\n\r\n"
    "Mande suas d\xA3vidas, coment\xA0rios ou doa\x87\xE4" "es para:\r\n"
    "a p\xA0gina de issues do projeto y3d\r\n\r\nObrigado por assistir!\r\n";

// The six textures stand in two rows of three, each texel (u, v) at (left + u, top + v),
// in the level palette; the rest of the screen is black.
void expect_preview(const indexed_png& png)
{
    // The size and ok checks come before any pixel is indexed. A failed ASSERT leaves only this
    // helper, so the calling test goes on.
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 200);
    std::vector<uint8_t> scene = asset_scene();
    std::vector<int> expected(320 * 200, 0);
    // Textures are 64 wide on a pitch of 70, which leaves 6 black pixels between them. Texel (63,
    // 63) of the sixth lands at (140 + 63, 70 + 63) = (203, 133).
    const int left[6] = {0, 70, 140, 0, 70, 140}, top[6] = {0, 0, 0, 70, 70, 70};
    for (int k = 0; k < 6; k++)
        for (int v = 0; v < 64; v++)
            for (int u = 0; u < 64; u++)
                expected[(top[k] + v) * 320 + left[k] + u] = scene[textures_offset + k * 4096 + v * 64 + u];
    int wrong = 0;
    for (int i = 0; i < 320 * 200; i++)
        wrong += png.pixels[size_t(i)] != expected[size_t(i)];
    EXPECT_EQ(wrong, 0) << "pixels that differ from the preview";
    EXPECT_EQ(png.at(0, 0), scene[textures_offset]) << "texel (0, 0) of texture 1";
    EXPECT_EQ(png.at(203, 133), scene[textures_offset + 5 * 4096 + 63 * 64 + 63]) << "texel (63, 63) of 6";
    ASSERT_EQ(png.palette.size(), 256u);
    for (int i = 0; i < 256; i++) {
        const uint8_t* rgb = &scene[level_offset + level_paleta_offset + i * 3];
        // Scales a 6-bit DAC level to 8 bits, rounded to nearest: c * 255 / 63 is doubled so that
        // half the divisor, 63, is a whole number. Level 32 gives 16383 / 126 = 130, and 63 gives
        // 255.
        ASSERT_EQ(png.palette[size_t(i)].red, (rgb[0] * 510 + 63) / 126) << i;
        ASSERT_EQ(png.palette[size_t(i)].green, (rgb[1] * 510 + 63) / 126) << i;
        ASSERT_EQ(png.palette[size_t(i)].blue, (rgb[2] * 510 + 63) / 126) << i;
    }
    // Densities are the inverse of pixel size, so 6 to 5 across means pixels 5 wide and 6 high;
    // 320 x 200 of them fill a 4:3 picture.
    EXPECT_EQ(png.phys_x * 5, png.phys_y * 6) << "pixels 5 wide and 6 high";
}

TEST(Startup, PreviewOnTAndOnLowerCaseT)
{
    for (const char* answer : {"t", "T"}) {
        scratch_dir rec("rec");
        // The first key answers the prompt and enter closes the preview, which is the first
        // recorded frame.
        run_result r = run_command(
            demo(std::string("--console dos --keys '") + answer + " enter' --record " +
                 rec.path.string() + assets_dir()));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(dos_report) + dos_credits);
        expect_preview(png_read_indexed(rec / "000001.png"));
    }
}

TEST(Startup, OtherAnswersSkipThePreview)
{
    scratch_dir with("with");
    run_command(demo("--keys 't enter' --record " + with.path.string() + assets_dir()));
    for (const char* answer : {"x", "enter", "#84"}) {
        scratch_dir rec("rec");
        run_result r = run_command(demo(std::string("--keys '") + answer + "' --record " +
                                        rec.path.string() + assets_dir()));
        EXPECT_EQ(r.status, 0) << answer;
        // The preview adds exactly one frame, so an equal count means it was shown and one frame
        // fewer means it was skipped.
        bool shows_preview = png_count(rec) == png_count(with);
        if (std::string(answer) == "#84")
            EXPECT_TRUE(shows_preview) << "84 is T";
        else
            EXPECT_EQ(png_count(rec) + 1, png_count(with)) << answer;
    }
}

// An extended key answers the prompt (or closes the preview) with its 0; its scan code
// waits for the first frame, which reads it, so the run has one frame more.
TEST(Startup, ExtendedKeyLeavesItsScanCodeForTheFirstFrame)
{
    auto frames = [](const std::string& keys) {
        scratch_dir rec("rec");
        run_result r = run_command(demo("--keys '" + keys + "' --record " + rec.path.string() +
                                        assets_dir()));
        EXPECT_EQ(r.status, 0) << keys;
        return png_count(rec);
    };
    EXPECT_EQ(frames("up"), frames("x") + 1);
    // F1 is an extended key too: its 0 closes the preview, and the scan code left over costs the
    // extra frame.
    EXPECT_EQ(frames("t f1"), frames("t enter") + 1);
    scratch_dir rec("rec");
    run_command(demo("--keys 't up' --record " + rec.path.string() + assets_dir()));
    expect_preview(png_read_indexed(rec / "000001.png"));
}

TEST(Startup, KeysFromStandardInputWhenNoScript)
{
    scratch_dir rec("rec");
    run_result r = run_command(demo("--record " + rec.path.string() + assets_dir()), "t\n");
    EXPECT_EQ(r.status, 0) << r.err;
    expect_preview(png_read_indexed(rec / "000001.png"));
    // The bare line feed matters: with the DOS console's CR LF the text would not be found.
    EXPECT_NE(r.out.find("Obrigado por assistir!\n"), std::string::npos) << "utf8 by default";
    EXPECT_NE(r.out.find("  Versão: 1\n"), std::string::npos);
}

TEST(Startup, ScreenshotIsTheLastGraphicsPoll)
{
    scratch_dir rec("rec");
    run_command(demo("--keys 't enter' --record " + rec.path.string() + " --screenshot " +
                     (rec / "last.png") + assets_dir()));
    indexed_png last = png_read_indexed(rec / "last.png");
    char name[16];
    // last.png lies in the same directory and is counted too. Frames are numbered from 1, so the
    // count less one is the number of the last recorded frame.
    std::snprintf(name, sizeof name, "%06d.png", png_count(rec) - 1);
    indexed_png final_poll = png_read_indexed(rec / name);
    ASSERT_TRUE(last.ok && final_poll.ok);
    EXPECT_EQ(last.pixels, final_poll.pixels);
}

TEST(Startup, RejectedSceneEndsInTextModeWithStatusOne)
{
    scratch_dir dir("bad");
    // Strings with explicit lengths carry the zero bytes into the file, 25989 bytes in all.
    std::ofstream(dir / "teste.y3d", std::ios::binary) << std::string("\x26\x66", 2)
                                                       << std::string(25987, '\0');
    scratch_dir rec("rec");
    run_result r = run_command(demo("--console dos --keys t --record " + rec.path.string() +
                                    " --screenshot " + (rec / "s.png") + " --dir " +
                                    dir.path.string()));
    EXPECT_EQ(r.status, 1);
    // The output ends at the error: no counts, no prompt and no credits.
    EXPECT_EQ(r.out, "Lendo dados de teste.y3d:\r\nConf: Erro.");
    // The screenshot would also land in this directory, so zero rules it out as well as any frame.
    EXPECT_EQ(png_count(rec), 0) << "the screen never left text mode";
}

TEST(Startup, UnusableCommandLineIsStatusTwoWithOneLine)
{
    // The last entry, --dir, lacks its value, so it has to stay at the end of its command line.
    const char* bad[] = {"--bogus",     "--video tv",        "--scale 0",   "--scale x",
                         "--fps -1",    "--console latin1",  "--keys 'a zz'", "--keys @/nonexistent",
                         "--aspect 16:9", "extra", "--dir"};
    for (const char* args : bad) {
        // Calls the program directly, since demo() would put a valid --video option before the bad
        // one. Status 2 sets a bad command line apart from a rejected scene, which gives 1.
        run_result r = run_command(std::string(Y3D_DEMO) + " " + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    run_result keys = run_command(std::string(Y3D_DEMO) + " --keys 'a zz'");
    EXPECT_NE(keys.err.find("'zz'"), std::string::npos) << "the token is named";
}

TEST(Startup, HelpAndVersion)
{
    run_result help = run_command(std::string(Y3D_DEMO) + " --help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--dir", "--video", "--scale", "--fps", "--keys", "--record",
                               "--screenshot", "--console", "--fullscreen", "Alt+Enter",
                               "Ctrl+F5", "Esc"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    run_result version = run_command(std::string(Y3D_DEMO) + " --version");
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(version.out.rfind("y3d-demo ", 0), 0u) << version.out;
}

}  // namespace
