// cmdline.cpp -- fuzz target: the command line of y3d-demo, y3d-toolkit and y3d-scene
//
// The first byte picks the program; the rest, cut at each NUL, are its arguments.
// Checks: the status is one the programs document; a refusal is one line naming the
// program, help and version go to standard output; options that were taken, written out
// again as a command line, give the same options.
#include <algorithm>
#include <sstream>
#include <vector>

#include "fuzz.h"
#include "platform/host/options.h"
#include "platform/keyboard.h"
#include "scene_cli.h"

namespace {

const host_program demo = {"y3d-demo", "[OPTION]...", "about", nullptr};
const host_program toolkit = {"y3d-toolkit", "[OPTION]... SCRIPT", "about", "commands\n"};

int parse(const host_program& program, std::vector<std::string> args, host_options& options,
          std::vector<std::string>& operands, fuzz_capture& capture)
{
    args.insert(args.begin(), program.name);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    capture.begin();
    int status = host_parse_options(int(args.size()), argv.data(), program, options, operands);
    capture.end();
    return status;
}

// The options as a command line that asks for them again.
std::vector<std::string> written_out(const host_options& o, const std::vector<std::string>& operands)
{
    std::vector<std::string> args;
    auto add = [&](const char* name, const std::string& value) {
        args.push_back(name);
        args.push_back(value);
    };
    if (!o.dir.empty()) add("--dir", o.dir);
    if (!o.video.empty()) add("--video", o.video);
    add("--scale", std::to_string(o.scale));
    if (o.fullscreen) args.push_back("--fullscreen");
    add("--aspect", o.square_pixels ? "square" : "4:3");
    if (o.fps >= 0) add("--fps", std::to_string(o.fps));
    // a script that starts with @ would name a file: a blank in front keeps it a script
    if (o.has_keys) add("--keys", (!o.keys.empty() && o.keys[0] == '@' ? " " : "") + o.keys);
    if (!o.record.empty()) add("--record", o.record);
    if (o.force) args.push_back("--force");
    if (!o.screenshot.empty()) add("--screenshot", o.screenshot);
    add("--console", o.console == console_encoding::dos ? "dos" : "utf8");
    args.push_back("--");
    args.insert(args.end(), operands.begin(), operands.end());
    return args;
}

bool same(const host_options& a, const host_options& b)
{
    return a.dir == b.dir && a.video == b.video && a.scale == b.scale &&
           a.fullscreen == b.fullscreen && a.square_pixels == b.square_pixels && a.fps == b.fps &&
           a.has_keys == b.has_keys && a.keys == b.keys && a.record == b.record &&
           a.force == b.force && a.screenshot == b.screenshot && a.console == b.console;
}

int lines(const std::string& s)
{
    return int(std::count(s.begin(), s.end(), '\n'));
}

void host_command_line(const host_program& program, const std::vector<std::string>& args)
{
    host_options options;
    std::vector<std::string> operands;
    fuzz_capture capture;
    int status = parse(program, args, options, operands, capture);
    std::string name = program.name;
    FUZZ_CHECK(status == -1 || status == 0 || status == 2, "status %d", status);
    if (status == 2) {
        FUZZ_CHECK(lines(capture.err) == 1 && capture.err.rfind(name + ": ", 0) == 0 &&
                       capture.err.back() == '\n',
                   "refusal '%s'", capture.err.c_str());
        FUZZ_CHECK(capture.out.empty(), "nothing on standard output");
        return;
    }
    FUZZ_CHECK(capture.err.empty(), "standard error '%s'", capture.err.c_str());
    if (status == 0) {
        FUZZ_CHECK(capture.out.rfind("Usage: " + name + " ", 0) == 0 ||
                       capture.out == name + " " + Y3D_VERSION + "\n",
                   "help or version '%s'", capture.out.c_str());
        return;
    }
    FUZZ_CHECK(capture.out.empty(), "nothing on standard output");
    FUZZ_CHECK(options.video.empty() || options.video == "sdl" || options.video == "term" ||
                   options.video == "none", "video '%s'", options.video.c_str());
    FUZZ_CHECK(options.scale >= 1 && options.scale <= 16, "scale %d", options.scale);
    FUZZ_CHECK(options.fps >= -1 && options.fps <= 10000, "fps %d", options.fps);
    std::vector<key_step> steps;
    std::string error;
    FUZZ_CHECK(!options.has_keys || keyscript_parse(options.keys, steps, error), "keys taken");

    host_options again;
    std::vector<std::string> operands_again;
    int status_again = parse(program, written_out(options, operands), again, operands_again, capture);
    FUZZ_CHECK(status_again == -1 && same(options, again) && operands == operands_again,
               "written out, the options read otherwise (%d): %s", status_again,
               capture.err.c_str());
}

void scene_command_line(std::vector<std::string> args)
{
    // The commands that write files only read here: where they would write is not the
    // fuzzer's to choose.
    if (!args.empty() && (args[0] == "new" || args[0] == "export" || args[0] == "build" ||
                          args[0] == "bmp"))
        args[0] = "info";
    std::ostringstream out, err;
    int status = y3d::scene::run_cli(args, out, err);
    std::string e = err.str();
    FUZZ_CHECK(status == 0 || status == 1 || status == 2, "status %d", status);
    // A refusal is one line that names the program; info's warnings go with its output.
    if (!e.empty())
        FUZZ_CHECK(lines(e) == 1 && e.rfind("y3d-scene", 0) == 0 && e.back() == '\n',
                   "one line: '%s'", e.c_str());
    if (status == 2)
        FUZZ_CHECK(out.str().empty() && !e.empty(), "a wrong command line is said");
    if (status == 0)
        FUZZ_CHECK(e.empty() && !out.str().empty(), "output");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_enter_scratch_dir();
    if (size == 0)
        return 0;
    std::vector<std::string> args;
    std::string word;
    for (size_t i = 1; i < size; i++) {
        if (data[i] == 0) {
            args.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    args.push_back(word);
    // Files that never end (/dev/zero) or wait for a person (/dev/stdin) are not inputs.
    for (const std::string& a : args)
        if (a.find("/dev") != std::string::npos || a.find("/proc") != std::string::npos ||
            a.find("/sys") != std::string::npos || a.size() > 4096 || args.size() > 64)
            return 0;
    switch (data[0] % 3) {
    case 0: host_command_line(demo, args); break;
    case 1: host_command_line(toolkit, args); break;
    default: scene_command_line(args); break;
    }
    return 0;
}
