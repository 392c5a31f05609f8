// notice.cpp -- the English line on standard error about a file that the program cannot use
#include "platform/notice.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Builds one-line notices about unusable files and hands each to a replaceable sink, standard
// error by default. The path is prefixed with the host's folder when relative, then escaped so
// that odd bytes in a name cannot break the line. Helpers supply the wording: a reason for an
// error number, including private numbers that carry a file's kind, and a size with grouped
// digits.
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
    // The formatted part is cut at 255 bytes; the path has no such limit. Only the path is escaped
    // below, so text passed through the format must already fit on one line.
    char rest[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(rest, sizeof rest, format, args);
    va_end(args);
    notice_line(notice_program + ": " + notice_escape(path) + rest);
}

namespace {

constexpr int not_regular_base = 0x7100;  // far above every errno value of the system

}  // namespace

int file_not_regular_error(unsigned mode)
{
    // The file type is the top four bits of the 16-bit mode, moved into the low digit: a FIFO,
    // 0x1000, gives 0x7101.
    return not_regular_base | int((mode & S_IFMT) >> 12);
}

bool file_not_regular(int error)
{
    return (error & ~0xF) == not_regular_base;
}

std::string file_error_reason(int error)
{
    if (error == ENOENT)
        return "no such file";
    if (file_not_regular(error)) {
        unsigned type = unsigned(error & 0xF) << 12;
        const char* kind = type == S_IFIFO  ? "a FIFO"
                           : type == S_IFCHR ? "a character device"
                           : type == S_IFBLK ? "a block device"
                           : type == S_IFSOCK ? "a socket"
                                              : "a special file";
        return std::string("is ") + kind + ", not a regular file";
    }
    std::string text = std::strerror(error);
    if (!text.empty())
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string file_size_text(FILE* f)
{
    struct stat st {};
    // A failed fstat counts as size 0 and reads "0 bytes".
    long long size = fstat(fileno(f), &st) == 0 ? st.st_size : 0;
    std::string digits = std::to_string(size), grouped;
    for (size_t i = 0; i < digits.size(); i++) {
        // A comma goes in wherever a multiple of three digits remains: for 1000, at i = 1 with
        // three left, giving 1,000.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped + (size == 1 ? " byte" : " bytes");
}

std::string notice_escape(std::string_view text)
{
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        auto u = static_cast<unsigned char>(text[i]);
        // The length of a well-formed UTF-8 sequence starting here, 0 for none; C1 controls
        // (U+0080..U+009F) are escaped as the C0 ones are.
        size_t n = u < 0x80 ? (u >= 0x20 && u != 0x7F) : 0;
        if (u >= 0xC2 && u <= 0xF4) {
            size_t want = u < 0xE0 ? 2 : u < 0xF0 ? 3 : 4;
            auto next = [&](size_t k) {
                // Past the end it yields 0, which is below every accepted range, so a truncated
                // sequence fails.
                return i + k < text.size() ? unsigned(static_cast<unsigned char>(text[i + k]))
                                           : 0u;
            };
            // The second byte's range rules out overlong forms, surrogates and code
            // points past U+10FFFF.
            unsigned low = u == 0xE0 ? 0xA0 : u == 0xF0 ? 0x90 : 0x80;
            unsigned high = u == 0xED ? 0x9F : u == 0xF4 ? 0x8F : 0xBF;
            bool ok = next(1) >= low && next(1) <= high;
            for (size_t k = 2; k < want && ok; k++)
                ok = next(k) >= 0x80 && next(k) <= 0xBF;
            if (ok && !(u == 0xC2 && next(1) < 0xA0))
                n = want;
        }
        if (n > 0) {
            line.append(text.substr(i, n));
            i += n;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, u == '\n' ? "\\n" : "\\x%02X", u);
        line += escaped;
        // Only the bad lead byte is consumed; E2 41 becomes \xE2 and then a plain A.
        i++;
    }
    return line;
}
