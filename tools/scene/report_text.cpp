// report_text.cpp -- the growing of report_text's string, and its numbers
#include "report_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace y3d::scene {

// The growing is a call of its own: its temporaries gave every field a sanitizer's stack
// frame, though almost none grows the string.
void report_text::grow(std::size_t n)
{
    into_.resize(std::max({into_.size() * 2, size_ + n, std::size_t(4096)}));
}

[[gnu::always_inline]] inline char* report_text::room(std::size_t n)
{
    if (n > into_.size() - size_)
        grow(n);
    return into_.data() + size_;
}

report_text& report_text::operator<<(std::string_view v)
{
    const std::size_t n = v.size();
    char* at = room(n);
    const char* from = v.data();
    // Most fields are a few bytes: two fixed-size copies that overlap, which the compiler
    // makes loads and stores, not a call of the sanitizer's memcpy and the C library's.
    if (n >= 8 && n <= 16) {
        std::memcpy(at, from, 8);
        std::memcpy(at + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(at, from, 4);
        std::memcpy(at + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; i++)
            at[i] = from[i];
    } else {
        std::memcpy(at, from, n);
    }
    size_ += n;
    return *this;
}

report_text& report_text::operator<<(char c)
{
    *room(1) = c;
    size_++;
    return *this;
}

// Digits by hand, written where they go: std::to_chars's integer form is instantiated in
// whichever file the linker keeps, in the fuzz build with libFuzzer's tracing of every
// comparison, and a buffer on the stack took a sanitizer's frame at each number.
char* put_decimal(char* at, unsigned long long v)
{
    std::size_t digits = 1;
    for (unsigned long long rest = v / 10; rest; rest /= 10)
        digits++;
    for (std::size_t i = digits; i-- > 0; v /= 10)
        at[i] = char('0' + v % 10);
    return at + digits;
}

char* put_decimal(char* at, long long v)
{
    if (v >= 0)
        return put_decimal(at, (unsigned long long)v);
    *at++ = '-';
    // the magnitude in unsigned arithmetic: -v overflows at the lowest value
    return put_decimal(at, 0ull - (unsigned long long)v);
}

report_text& report_text::put_unsigned(unsigned long long v)
{
    char* at = room(decimal_room);
    size_ += std::size_t(put_decimal(at, v) - at);
    return *this;
}

report_text& report_text::put_signed(long long v)
{
    char* at = room(decimal_room);
    size_ += std::size_t(put_decimal(at, v) - at);
    return *this;
}

report_text& report_text::put_g(float v, int precision)
{
    // as printf's %g of the float's double, which is what an ostream writes; 48 bytes hold
    // the longest (-1.17549435e-38 and the like)
    char* at = room(48);
    const char* end =
        std::to_chars(at, at + 48, double(v), std::chars_format::general, precision).ptr;
    size_ += std::size_t(end - at);
    return *this;
}

}  // namespace y3d::scene
