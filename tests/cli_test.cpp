// cli_test.cpp -- what each program says and returns for its command line and its files
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/host/options.h"
#include "png_read.h"
#include "run_demo.h"

namespace {

namespace fs = std::filesystem;

std::string demo(const std::string& args)
{
    // Without a window the demo can run in a test. The option stands before args, so a "--" among
    // them cannot turn it into an operand.
    return std::string(Y3D_DEMO) + " --video none " + args;
}

int lines(const std::string& text)
{
    // Counts newline characters, so a message with a newline inside it counts as two lines and an
    // unfinished last line counts as none.
    return int(std::count(text.begin(), text.end(), '\n'));
}

// Refused before the program starts: one line on standard error, nothing on standard
// output (no report, no prompt), status 2.
void expect_refused(const std::string& command, const std::string& words)
{
    run_result r = run_command(command);
    EXPECT_EQ(r.status, 2) << command;
    // The count also fails on a message that a raw newline has split, even when the expected words
    // are present.
    EXPECT_EQ(lines(r.err), 1) << command << ": " << r.err;
    EXPECT_NE(r.err.find(words), std::string::npos) << command << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << command << ": " << r.out;
}

TEST(CommandLine, UnknownOptionIsNamedItselfOnOneLine)
{
    // found by fuzzing: a newline in the word made the message two lines
    expect_refused(demo("\"$(printf -- '--a\\nb')\""), "unknown option '--a\\nb'");
    // In a cluster of short options the message names the first unknown letter, not the whole
    // word.
    expect_refused(std::string(Y3D_DEMO) + " -ab", "unknown option '-a'");
    expect_refused(demo("-xyz"), "unknown option '-x'");
    expect_refused(std::string(Y3D_TOOLKIT) + " -q script", "unknown option '-q'");
    expect_refused(demo("--bogus"), "unknown option '--bogus'");
    // The option itself is known here; what is refused is the value attached to it.
    expect_refused(demo("--fullscreen=yes"), "option '--fullscreen' takes no value");
}

// Found by fuzzing: a parse that stops inside a cluster must not leave getopt there for
// the next parse in the same process.
TEST(CommandLine, ParsesAfreshAfterACluster)
{
    const host_program program = {"y3d-test", "", "", nullptr};
    // Builds an argv as main receives it: the program name first, a null pointer last, and a count
    // that leaves the null out. args is taken by value because the name is inserted into it, and
    // the pointers in argv lead into its strings, which must outlive the call.
    auto parse = [&](std::vector<std::string> args, host_options& options) {
        args.insert(args.begin(), "y3d-test");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> operands;
        testing::internal::CaptureStderr();
        int status = host_parse_options(int(args.size()), argv.data(), program, options, operands);
        return std::make_pair(status, testing::internal::GetCapturedStderr());
    };
    host_options first, second;
    // The parse stops at q with r and s still unread in the same word, which is the state that
    // must not leak into the next call.
    EXPECT_EQ(parse({"-qrs"}, first).second, "y3d-test: unknown option '-q' (try --help)\n");
    // The second parse has to start at its own first word: --fps 5 is taken, and only then is -z
    // refused.
    auto [status, err] = parse({"--fps", "5", "-zx"}, second);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "y3d-test: unknown option '-z' (try --help)\n");
    // An option read before the refused one has already been stored, which shows that the parse
    // did begin at the start of the line.
    EXPECT_EQ(second.fps, 5);
}

TEST(CommandLine, OptionsMayFollowTheOperandsUntilDoubleDash)
{
    // Each case pairs the words given with the operands and the fps they must yield. A lone "-" is
    // an operand, and after "--" even "--fps" is one, so fps keeps its unset value of -1.
    const host_program program = {"y3d-test", "", "", nullptr};
    struct {
        std::vector<std::string> args, operands;
        int fps;
    } cases[] = {
        {{"script.txt", "--fps", "7"}, {"script.txt"}, 7},
        {{"--fps", "7", "script.txt"}, {"script.txt"}, 7},
        {{"-", "--fps=9"}, {"-"}, 9},
        {{"--", "--fps", "7"}, {"--fps", "7"}, -1},
        {{"a", "--", "-b"}, {"a", "-b"}, -1},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "y3d-test");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        host_options options;
        std::vector<std::string> operands;
        // A status of -1 means that the program may go on; the programs' main functions stop on 0
        // or above.
        EXPECT_EQ(host_parse_options(int(args.size()), argv.data(), program, options, operands), -1);
        EXPECT_EQ(operands, c.operands) << args[1];
        EXPECT_EQ(options.fps, c.fps) << args[1];
    }
}

// Each command line names something that cannot be read, entered or written. The refusal must come
// before the demonstration starts and must leave nothing behind on the disk.
TEST(CommandLine, OutputsAndScriptsThatCannotBeUsedAreRefusedFirst)
{
    scratch_dir dir("cli-outputs");
    std::ofstream(dir / "file.txt") << "x";
    // The shipped scene is given first, so that a missing scene cannot be the cause of a refusal.
    // The case with a second --dir relies on the later one taking effect.
    std::string assets = std::string(" --dir ") + Y3D_ASSETS;
    // In these expressions the slash binds tighter than the plus, so dir / "none" is a complete
    // path before the text around it is joined on.
    struct { std::string args, words; } cases[] = {
        {"--keys @" + dir.path.string(), "cannot read " + dir.path.string() + ": Is a directory"},
        {"--keys @" + dir / "none", "cannot read " + dir / "none" + ": No such file"},
        {"--keys @/dev/zero", "cannot read /dev/zero: File too large"},
        // /proc is a folder that takes no new file, even from root.
        {"--screenshot /proc/y3d.png", "--screenshot: cannot write /proc/y3d.png"},
        {"--screenshot " + dir / "none/s.png", "No such file or directory"},
        {"--screenshot " + dir.path.string(), "is a folder"},
        {"--record /proc", "--record: cannot write in /proc"},
        {"--record /proc/y3d/frames", "cannot make the folder /proc/y3d/frames"},
        {"--record " + dir / "file.txt/frames", "Not a directory"},
        {"--record /proc/y3d.gif", "cannot write /proc/y3d.gif"},
        {"--record " + dir / "file.txt", "--record takes a folder or a FILE.gif"},
        {"--record " + dir / "clip.png", "--record takes a folder or a FILE.gif"},
        {"--record " + dir / "clip.MP4", "--record takes a folder or a FILE.gif"},
        {"--record " + dir / "made" + " --dir " + dir / "none", "--dir: cannot enter"},
        // An empty name would write nothing, and the run would say it did.
        {"--screenshot ''", "--screenshot needs a name, not ''"},
        {"--record ''", "--record needs a name, not ''"},
        {"--record= --fps 5", "--record needs a name, not ''"},
        {"--record-keys ''", "--record-keys needs a name, not ''"},
    };
    for (const auto& c : cases)
        expect_refused(demo(assets + " " + c.args), c.words);
    // The case with none/s.png needs a folder that is missing, and the refusal must not create it.
    EXPECT_FALSE(fs::exists(dir / "none")) << "nothing is made for a refused command line";
    EXPECT_FALSE(fs::exists(dir / "clip.png"));
    // The recording folder of this case could be made, but the --dir beside it is bad, so all
    // options have to be checked before any folder is created.
    EXPECT_FALSE(fs::exists(dir / "made"));
    // The toolkit checks its outputs the same way, before it reads the script that "-" takes from
    // standard input.
    expect_refused(std::string(Y3D_TOOLKIT) + " --video none --record /proc -",
                   "--record: cannot write in /proc");
    expect_refused(std::string(Y3D_TOOLKIT) + " --video none --screenshot '' -",
                   "--screenshot needs a name");
    // y3d-scene refuses an empty name both as an operand (new, export) and as the value of an
    // option (-o, --scene), with different words for the two.
    std::string scene = std::string(Y3D_SCENE) + " ";
    std::string shipped = std::string(Y3D_ASSETS) + "/teste.y3d";
    expect_refused(scene + "new ''", "an empty argument names no file");
    expect_refused(scene + "export " + shipped + " ''", "an empty argument names no file");
    expect_refused(scene + "build --textures " + dir / "t.png" + " -o ''",
                   "-o needs a name, not ''");
    expect_refused(scene + "bmp " + dir / "p.png" + " --scene '' -o " + dir / "b.bmp",
                   "--scene needs a name, not ''");
}

// What a program prints on standard output is its product: lost on a full device, the run
// is no success, and says so once.
TEST(CommandLine, NoSuccessWhenStandardOutputIsLost)
{
    std::string assets = std::string(Y3D_ASSETS);
    std::string script = std::string(Y3D_SOURCE_DIR) + "/examples/text.txt";
    // Each command is paired with the status expected when its output cannot be written: 3 for the
    // demo and the toolkit, 1 for y3d-scene. The missing folder fails earlier and keeps its 2.
    struct { std::string command; int status; } cases[] = {
        {std::string(Y3D_DEMO) + " --help", 3},
        {std::string(Y3D_DEMO) + " --version", 3},
        {demo("--dir " + assets + " --keys x"), 3},  // the console text
        {std::string(Y3D_TOOLKIT) + " --help", 3},
        {std::string(Y3D_TOOLKIT) + " --video none " + script, 3},
        {std::string(Y3D_SCENE) + " --help", 1},
        {std::string(Y3D_SCENE) + " info " + assets + "/teste.y3d", 1},
        {std::string(Y3D_SCENE) + " info --json " + assets + "/teste.y3d", 1},
        // a failure already has its own status
        {demo("--dir /nonexistent"), 2},
    };
    for (const auto& c : cases) {
        // Writes to /dev/full fail with "no space left on device". The braces tie this redirection
        // to the command itself, so it wins over one applied to the whole group.
        run_result r = run_command("{ " + c.command + " >/dev/full; }");
        EXPECT_EQ(r.status, c.status) << c.command;
        // The program's name is the file part of the command's first word, and its message must
        // begin with that name.
        std::string name = fs::path(c.command.substr(0, c.command.find(' '))).filename();
        // With status 2 the error text is about the folder, so only the status is compared.
        if (c.status != 2) {
            EXPECT_EQ(r.err, name + ": cannot write standard output: No space left on device\n")
                << c.command;
        }
    }
    // Standard output closed from the start loses only what was printed.
    std::string scene = std::string(Y3D_SCENE);
    // The shell closes descriptor 1 before the program starts. info has text to print and so
    // fails.
    EXPECT_EQ(run_command("{ " + scene + " info " + assets + "/teste.y3d >&-; }").status, 1);
    scratch_dir dir("cli-closed");
    // new gives its result as files and prints nothing that could be lost, so a closed standard
    // output does not make it fail.
    EXPECT_EQ(run_command("{ " + scene + " new " + dir.path.string() + " >&-; }").status, 0);
}

// A reader that went away: the program ends quietly by SIGPIPE, as other tools do, or,
// where the caller ignores SIGPIPE, says so once and fails.
TEST(CommandLine, ClosedPipeEndsQuietlyOrFails)
{
    // Runs a command whose standard output is a pipe without a reader, and returns the raw wait
    // status with the text of standard error. The read end is closed before the fork, so neither
    // process holds it and the first write to the pipe already fails.
    auto into_closed_pipe = [](const std::string& command, bool ignore_sigpipe) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        ::close(fds[0]);
        // The process id in the name keeps test processes that run at the same time from sharing
        // one file.
        std::string err_path = fs::temp_directory_path() /
                               ("y3d-pipe-" + std::to_string(getpid()) + ".err");
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            // Both settings survive the exec. The default is set explicitly too, because the test
            // may itself have been started with SIGPIPE ignored.
            std::signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
            execl("/bin/sh", "sh", "-c", (command + " </dev/null 2>" + err_path).c_str(),
                  nullptr);
            // Reached only if the exec failed. _exit leaves without running the exit handlers or
            // flushing the buffers copied from the parent.
            _exit(127);
        }
        ::close(fds[1]);
        int raw = 0;
        // The child must have ended before its error file is read and removed.
        waitpid(pid, &raw, 0);
        std::ifstream in(err_path);
        std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(err_path);
        return std::make_pair(raw, err);
    };
    // sh itself ends by the program's signal, or exits with 128 + it.
    auto by_sigpipe = [](int raw) {
        // SIGPIPE is 13, so a shell that reports the signal as an exit status gives 141.
        return (WIFSIGNALED(raw) && WTERMSIG(raw) == SIGPIPE) ||
               (WIFEXITED(raw) && WEXITSTATUS(raw) == 128 + SIGPIPE);
    };
    std::string assets = std::string(Y3D_ASSETS);
    for (const std::string& command :
         {std::string(Y3D_DEMO) + " --help", demo("--dir " + assets + " --keys x"),
          std::string(Y3D_SCENE) + " info " + assets + "/teste.y3d"}) {
        // exec replaces the shell with the program, so the wait status is the program's own.
        auto [raw, err] = into_closed_pipe("exec " + command, false);
        EXPECT_TRUE(by_sigpipe(raw)) << command << ": " << raw;
        EXPECT_EQ(err, "") << command;
        std::tie(raw, err) = into_closed_pipe("exec " + command, true);
        // Any failing status will do here, since the demo and y3d-scene use different ones for
        // lost output.
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) != 0) << command << ": " << raw;
        EXPECT_NE(err.find("cannot write standard output: Broken pipe\n"), std::string::npos)
            << command << ": " << err;
        EXPECT_EQ(lines(err), 1) << command << ": " << err;
    }
}

// Three runs share one folder: the first fills it, the same command again is refused, and a
// shorter one with --force replaces the frames.
TEST(CommandLine, RecordIntoEarlierFramesNeedsForceAndThenStartsAfresh)
{
    scratch_dir rec("cli-record");
    std::string run = demo("--dir " + std::string(Y3D_ASSETS) + " --keys 'x ~4' --record " +
                           rec.path.string());
    ASSERT_EQ(run_command(run).status, 0);
    // Counts the .png files only, so notes.txt does not enter the totals.
    auto frames = [&] {
        int n = 0;
        for (auto& e : fs::directory_iterator(rec.path))
            n += e.path().extension() == ".png";
        return n;
    };
    int first = frames();
    // More than four frames are needed, because the shorter run is expected to leave first - 4 of
    // them, which must be at least one.
    ASSERT_GT(first, 4);
    // A file that is not a frame, put there to show that --force does not empty the folder of
    // everything.
    std::ofstream(rec / "notes.txt") << "mine";

    expect_refused(run, "holds frames of an earlier recording (--force empties it)");
    // The refused run must neither add nor remove a frame.
    EXPECT_EQ(frames(), first);

    // A shorter run with --force leaves only its own frames, and what is not a frame.
    std::string shorter = demo("--dir " + std::string(Y3D_ASSETS) + " --keys x --force --record " +
                               rec.path.string());
    ASSERT_EQ(run_command(shorter).status, 0);
    // The keys differ only by ~4, which accounts for four frames. A larger count would mean that
    // frames of the first run were left over.
    EXPECT_EQ(frames(), first - 4);
    EXPECT_TRUE(fs::exists(rec / "notes.txt"));
    char last[16];
    // Frame names count from 1 with six digits, so the last number equals the number of frames:
    // with 10 frames at first, the shorter run ends at 000006.png.
    std::snprintf(last, sizeof last, "%06d.png", first - 4);
    EXPECT_TRUE(fs::exists(rec / last));
}

TEST(CommandLine, ToolkitScriptThatIsAFolderOrMissing)
{
    scratch_dir dir("cli-toolkit");
    // A script that cannot be read is refused with 2, as a bad command line is, while a command
    // that fails inside a script gives 1 below.
    run_result folder = run_command(std::string(Y3D_TOOLKIT) + " --video none " + dir.path.string());
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "y3d-toolkit: cannot read " + dir.path.string() + ": Is a directory\n");

    // bmp on a file it cannot show stops the script, with the reason on standard error.
    std::ofstream(dir / "s.txt") << "bmp " << dir / "none.bmp" << "\nprint after\n";
    run_result bmp = run_command(std::string(Y3D_TOOLKIT) + " --video none " + dir / "s.txt");
    EXPECT_EQ(bmp.status, 1);
    // The output ends with the loader's own message: the print command on the next script line
    // must not have run.
    EXPECT_EQ(bmp.out, "Digite um arquivo que exista!");
    EXPECT_EQ(bmp.err, "y3d-toolkit: " + dir / "none.bmp" + ": no such file\n");
}

TEST(CommandLine, SceneInfoOnAFolderOrAFifoSaysSoPlainly)
{
    scratch_dir dir("cli-scene");
    run_result r = run_command(std::string(Y3D_SCENE) + " info " + dir.path.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "y3d-scene: " + dir.path.string() + ": is a folder, not a file\n");
    // Opening a FIFO for reading blocks until a writer comes, and none does here, so the program
    // has to look at the file's type before it opens it for good.
    ASSERT_EQ(::mkfifo((dir / "teste.y3d").c_str(), 0600), 0);
    // The deadline ends a program that waits on the FIFO for good.
    for (const char* json : {"", "--json "}) {
        // If the deadline strikes, the status is not 1 and the check fails instead of the whole
        // test hanging.
        r = run_command("timeout -s KILL 20 " + std::string(Y3D_SCENE) + " info " + json +
                        dir / "teste.y3d");
        EXPECT_EQ(r.status, 1) << json;
        EXPECT_EQ(r.err, "y3d-scene: " + dir / "teste.y3d" + ": is a FIFO, not a regular file\n")
            << json;
    }
}

TEST(CommandLine, EveryProgramAnswersHelpAndVersion)
{
    // The programs are asked one after the other, and each must name itself by its file name in
    // both answers.
    for (const char* program : {Y3D_DEMO, Y3D_TOOLKIT, Y3D_SCENE}) {
        std::string name = fs::path(program).filename().string();
        run_result help = run_command(std::string(program) + " --help");
        EXPECT_EQ(help.status, 0) << name;
        EXPECT_NE(help.out.find(name), std::string::npos) << name << ": " << help.out;
        EXPECT_TRUE(help.err.empty()) << name;
        run_result version = run_command(std::string(program) + " --version");
        EXPECT_EQ(version.status, 0) << name;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // output begins with the name and a space.
        EXPECT_EQ(version.out.rfind(name + " ", 0), 0u) << name << ": " << version.out;
        EXPECT_EQ(lines(version.out), 1) << name;
    }
    // The toolkit reads no scene: its help speaks of its own commands' files only.
    run_result toolkit = run_command(std::string(Y3D_TOOLKIT) + " --help");
    // These two file names belong to the demonstration, so finding them here would mean that its
    // help text had leaked into the toolkit's.
    EXPECT_EQ(toolkit.out.find("teste.y3d"), std::string::npos);
    EXPECT_EQ(toolkit.out.find("fundo.bmp"), std::string::npos);
    EXPECT_NE(run_command(std::string(Y3D_DEMO) + " --help").out.find("--force"),
              std::string::npos);
}

// The console keeps the program's Portuguese; standard error names the file and the reason.
TEST(FileErrors, OneEnglishLineNamesTheFileAndTheReason)
{
    // The shipped scene and background are read whole as bytes, and the broken files below are cut
    // or altered copies of them. Each is thus wrong in one known way only.
    scratch_dir dir("cli-files");
    std::ifstream in(std::string(Y3D_ASSETS) + "/teste.y3d", std::ios::binary);
    std::string scene((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream in_bmp(std::string(Y3D_ASSETS) + "/fundo.bmp", std::ios::binary);
    std::string background((std::istreambuf_iterator<char>(in_bmp)),
                           std::istreambuf_iterator<char>());
    // Makes a folder with the given contents and returns its path. An empty string means that the
    // file is left out, which is how the "missing" and "nobmp" cases arise.
    auto folder = [&](const std::string& name, const std::string& y3d, const std::string& bmp) {
        fs::create_directories(dir.path / name);
        if (!y3d.empty())
            std::ofstream(dir / (name + "/teste.y3d"), std::ios::binary) << y3d;
        if (!bmp.empty())
            std::ofstream(dir / (name + "/fundo.bmp"), std::ios::binary) << bmp;
        return dir / name;
    };
    // Here teste.y3d is itself a directory; the table names this folder directly instead of
    // calling the helper.
    fs::create_directories(dir.path / "folder/teste.y3d");
    // Special files, whose open or reads would wait for good: refused at once.
    auto special = [&](const std::string& name, const std::string& file, const char* target) {
        // When the background is the special file, a good scene is written beside it, as otherwise
        // the run would stop at the scene and not get as far as the background.
        std::string where = folder(name, file == "teste.y3d" ? "" : scene, "");
        // With a target the file becomes a symbolic link to that device; with a null pointer it
        // becomes a FIFO.
        if (target)
            fs::create_symlink(target, where + "/" + file);
        else
            EXPECT_EQ(::mkfifo((where + "/" + file).c_str(), 0600), 0);
        return where;
    };
    // Each row gives the folder, the end of the console text, the error text after the folder's
    // name, and the status. A bad scene ends the run with 1, whereas a bad background is reported
    // but the run still finishes with 0.
    struct { std::string where, out_end, err; int status; } cases[] = {
        {folder("short", scene.substr(0, 21), ""), "incompleto.\n",
         "/teste.y3d: 21 bytes, a scene file has 25,989\n", 1},
        {folder("missing", "", ""), "teste.y3d.\n", "/teste.y3d: no such file\n", 1},
        {dir / "folder", "Conf: Erro.", "/teste.y3d: is a directory\n", 1},
        {folder("mark", "\x26\x66" + scene.substr(2), ""), "Conf: Erro.",
         "/teste.y3d is not a scene file: it starts with 26 66, a scene file with 66 26\n", 1},
        {folder("nobmp", scene, ""), "para:\na p\xC3\xA1gina de issues do projeto y3d\n\n"
         "Obrigado por assistir!\n", "/fundo.bmp: no such file\n", 0},
        {folder("bm", scene, "bm" + std::string(100, '\0')), "Obrigado por assistir!\n",
         "/fundo.bmp is not a BMP: it starts with 62 6D, a BMP with 42 4D (\"BM\")\n", 0},
        {folder("onebyte", scene, "B"), "Obrigado por assistir!\n",
         "/fundo.bmp is not a BMP: it ends after 1 byte\n", 0},
        {folder("shortbmp", scene, background.substr(0, 1000)), "Obrigado por assistir!\n",
         "/fundo.bmp: 1,000 bytes, a background has 65,078; the rest of the picture is "
         "colour 255\n", 0},
        {special("fifo", "teste.y3d", nullptr), "teste.y3d.\n",
         "/teste.y3d: is a FIFO, not a regular file\n", 1},
        {special("fifobmp", "fundo.bmp", nullptr), "Obrigado por assistir!\n",
         "/fundo.bmp: is a FIFO, not a regular file\n", 0},
        {special("zero", "fundo.bmp", "/dev/zero"), "Obrigado por assistir!\n",
         "/fundo.bmp: is a character device, not a regular file\n", 0},
    };
    for (const auto& c : cases) {
        // The deadline ends a program that waits on a FIFO for good.
        run_result r = run_command("timeout -s KILL 20 " + demo("--keys x --dir " + c.where));
        EXPECT_EQ(r.status, c.status) << c.where;
        // Only the end of the console text is compared, because the text before it depends on how
        // far the run came.
        EXPECT_TRUE(r.out.ends_with(c.out_end)) << c.where << ": " << r.out;
        // The whole of standard error is compared, so a second line or a repeated message would
        // fail too.
        EXPECT_EQ(r.err, "y3d-demo: " + c.where + c.err) << c.where;
    }
    // The Portuguese stays exactly as the program prints it.
    run_result bm = run_command(demo("--keys x --dir " + dir / "bm"));
    // The accented letters arrive here as two-byte UTF-8, while the loader itself prints one byte
    // for each, as bmp_test.cpp expects.
    EXPECT_NE(bm.out.find("\nO arquivo fundo.bmp n\xC3\xA3o \xC3\xA9 um BMP v\xC3\xA1lido.\n"),
              std::string::npos) << bm.out;
    // With the shipped files nothing may appear on standard error, which shows that the messages
    // above come from the altered files.
    run_result good = run_command(demo("--keys x --dir " + std::string(Y3D_ASSETS)));
    EXPECT_EQ(good.status, 0);
    EXPECT_TRUE(good.err.empty()) << good.err;
}

// Each printed line ends before the 80th column, where the text screen would cut a word.
TEST(Examples, TextScriptWrapsAtWords)
{
    // Follows the script as the screen would: gotoxy sets the column for the next print, and a
    // print ends its line.
    std::ifstream in(std::string(Y3D_SOURCE_DIR) + "/examples/text.txt");
    int column = 1, printed = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("gotoxy ", 0) == 0) {
            // The conversion stops at the first character that is not a digit, so "gotoxy 10 5"
            // gives column 10.
            column = std::stoi(line.substr(7));
        } else if (line.rfind("print ", 0) == 0) {
            std::string text = line.substr(6);
            // characters, not bytes: UTF-8 continuation bytes take no column
            long width = std::count_if(text.begin(), text.end(),
                                       [](char c) { return (uint8_t(c) & 0xC0) != 0x80; });
            // From column 10, a text of 70 characters ends at 9 + 70 = 79 and passes, and one of
            // 71 would reach column 80.
            EXPECT_LE(column - 1 + width, 79) << line;
            printed++;
            // After a print the next text starts at column 1 unless another gotoxy moves it.
            column = 1;
        }
    }
    // Guards against an empty pass: if the script could not be opened, the loop would check
    // nothing.
    EXPECT_GE(printed, 3);
}

}  // namespace
