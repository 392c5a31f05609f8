// report_text.h -- a report written into one string, each field as an ostream writes it
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace y3d::scene {

// v in decimal at `at`, as printf's %lld and %llu write it; the end of what it wrote. Room
// for decimal_room bytes is enough.
inline constexpr std::size_t decimal_room = 20;
char* put_decimal(char* at, long long v);
char* put_decimal(char* at, unsigned long long v);

// An integer in decimal, a float as %g, a character as itself, as `<<` on an ostream gives
// them: a stream's insertion for each field and a printf for each number were a fifth of an
// info under the sanitizers.
class report_text {
public:
    report_text& operator<<(std::string_view v);
    report_text& operator<<(const char* v) { return *this << std::string_view(v); }
    report_text& operator<<(const std::string& v) { return *this << std::string_view(v); }
    report_text& operator<<(char c);
    template <std::signed_integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, signed char>) report_text&
    operator<<(T v)
    {
        return put_signed(v);
    }
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, unsigned char> &&
             !std::same_as<T, char>) report_text&
    operator<<(T v)
    {
        return put_unsigned(v);
    }
    report_text& operator<<(float v) { return put_g(v, 6); }

    report_text& put_signed(long long v);
    report_text& put_unsigned(unsigned long long v);
    // printf's %.*g (inf, nan and -nan as it writes them)
    report_text& put_g(float v, int precision);

    // The text written, over what `into` held, which keeps its capacity: a new string for
    // each report took fresh pages under the sanitizers' quarantine, a tenth of a fuzzed run.
    explicit report_text(std::string& into) : into_(into) { into_.resize(into_.capacity()); }
    ~report_text() { into_.resize(size_); }
    report_text(const report_text&) = delete;
    report_text& operator=(const report_text&) = delete;

private:
    // written by memcpy, not by std::string's appends: in the fuzz build those are
    // instantiated, with libFuzzer's tracing, in whichever file the linker keeps
    std::string& into_;
    std::size_t size_ = 0;

    // Where the next n bytes go. Out of line, in a file without libFuzzer's counters: a
    // branch at each field of the reports would count report lengths as coverage.
    char* room(std::size_t n);
    void grow(std::size_t n);
};

}  // namespace y3d::scene
