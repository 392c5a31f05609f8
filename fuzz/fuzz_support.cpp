// fuzz_support.cpp -- the scratch folder, file writes and output capture of fuzz.h
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>

#include "fuzz.h"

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
    FILE* f = std::fopen(name, "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

namespace {

std::string drain(int fd)
{
    std::string text;
    off_t end = ::lseek(fd, 0, SEEK_END);
    text.resize(size_t(end));
    if (end > 0 && ::pread(fd, text.data(), size_t(end), 0) != end)
        std::abort();
    ::close(fd);
    return text;
}

}  // namespace

void fuzz_capture::begin()
{
    std::fflush(stdout);
    std::fflush(stderr);
    fd1 = ::memfd_create("fuzz-out", MFD_CLOEXEC);
    fd2 = ::memfd_create("fuzz-err", MFD_CLOEXEC);
    saved_fd1 = ::dup(1);
    saved_fd2 = ::dup(2);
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
