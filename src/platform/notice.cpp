// notice.cpp -- the English line on standard error about a file that the program cannot use
#include "platform/notice.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string notice_program = "y3d";
std::string notice_dir;

namespace {

void to_stderr(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void (*notice_line)(const std::string&) = to_stderr;

void file_notice(const char* file_name, const char* format, ...)
{
    std::string path = file_name;
    if (!notice_dir.empty() && file_name[0] != '/')
        path = notice_dir + (notice_dir.back() == '/' ? "" : "/") + path;
    char rest[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(rest, sizeof rest, format, args);
    va_end(args);
    notice_line(notice_program + ": " + path + rest);
}

std::string file_error_reason(int error)
{
    if (error == ENOENT)
        return "no such file";
    std::string text = std::strerror(error);
    if (!text.empty())
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}
