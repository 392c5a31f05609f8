// fuzz_support.cpp -- the scratch folder, file writes and output capture of fuzz.h
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fuzz.h"

bool fuzz_replaying = false;

FUZZ_UNTRACED bool fuzz_thorough(const uint8_t* data, size_t size, unsigned one_in)
{
    // FNV-1a eight bytes a step, then mixed so that every bit reaches the low ones: a byte a
    // step, one dependent multiply each, cost a scene input a fiftieth of its run
    uint64_t h = 14695981039346656037u;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        h = (h ^ word) * 1099511628211u;
    }
    for (; i < size; i++)
        h = (h ^ data[i]) * 1099511628211u;
    h = (h ^ h >> 30) * 0xbf58476d1ce4e5b9u;
    h = (h ^ h >> 27) * 0x94d049bb133111ebu;
    h ^= h >> 31;
    return fuzz_replaying || h % one_in == 0;
}

void fuzz_enter_scratch_dir()
{
    static bool entered = false;
    if (entered)
        return;
    entered = true;
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string dir = base + "/y3d-fuzz-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    if (::chdir(dir.c_str()) != 0)
        std::abort();
    // The folder goes when the run ends; libFuzzer leaves through exit().
    static std::string keep = dir;
    std::atexit([] { std::error_code ec; std::filesystem::remove_all(keep, ec); });
}

void fuzz_write_file(const char* name, const uint8_t* data, size_t size)
{
    // Over the old bytes, then cut to length: truncating first would give the folder's
    // pages back and take them again at every input. Cut only when it was longer: most
    // inputs have the length of the one before, and a truncation to the same length still
    // locked and stamped the file.
    int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        std::abort();
    if (size && ::pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
    if (st.st_size > off_t(size) && ::ftruncate(fd, off_t(size)) != 0)
        std::abort();
    ::close(fd);
}

namespace {

// The two memory files that stand for descriptors 1 and 2, made once and emptied before
// each capture: a new pair at every input cost more than the input.
int capture_file(int which)
{
    static int fd[2] = {::memfd_create("fuzz-out", MFD_CLOEXEC),
                        ::memfd_create("fuzz-err", MFD_CLOEXEC)};
    if (fd[which] < 0 || ::ftruncate(fd[which], 0) != 0)
        std::abort();
    return fd[which];
}

std::string drain(int fd)
{
    std::string text;
    off_t end = ::lseek(fd, 0, SEEK_END);
    text.resize(size_t(end));
    if (end > 0 && ::pread(fd, text.data(), size_t(end), 0) != end)
        std::abort();
    return text;
}

}  // namespace

void fuzz_capture::begin()
{
    std::fflush(stdout);
    std::fflush(stderr);
    fd1 = capture_file(0);
    fd2 = capture_file(1);
    saved_fd1 = ::dup(1);
    saved_fd2 = ::dup(2);
    // the descriptors 1 and 2 share the file's offset, which the emptying does not reset
    ::lseek(fd1, 0, SEEK_SET);
    ::lseek(fd2, 0, SEEK_SET);
    ::dup2(fd1, 1);
    ::dup2(fd2, 2);
    saved_stdout = stdout;
    mem = ::open_memstream(&buf, &len);
    stdout = mem;
}

void fuzz_capture::end()
{
    std::fflush(stderr);
    std::fclose(mem);
    stdout = saved_stdout;
    std::string stream(buf, len);
    std::free(buf);
    buf = nullptr;
    ::dup2(saved_fd1, 1);
    ::dup2(saved_fd2, 2);
    ::close(saved_fd1);
    ::close(saved_fd2);
    out = stream + drain(fd1);
    err = drain(fd2);
}
