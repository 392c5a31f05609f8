// report_text.cpp -- the numbers of report_text, by std::to_chars
#include "report_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace y3d::scene {

report_text& report_text::operator<<(std::string_view v)
{
    if (v.size() > into_.size() - size_)
        into_.resize(std::max({into_.size() * 2, size_ + v.size(), std::size_t(4096)}));
    if (!v.empty())
        std::memcpy(into_.data() + size_, v.data(), v.size());
    size_ += v.size();
    return *this;
}

report_text& report_text::put_signed(long long v)
{
    char buf[24];
    const char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return *this << std::string_view(buf, std::size_t(end - buf));
}

report_text& report_text::put_unsigned(unsigned long long v)
{
    char buf[24];
    const char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return *this << std::string_view(buf, std::size_t(end - buf));
}

report_text& report_text::put_g(float v, int precision)
{
    // as printf's %g of the float's double, which is what an ostream writes
    char buf[48];
    const char* end = std::to_chars(buf, buf + sizeof buf, double(v),
                                    std::chars_format::general, precision)
                          .ptr;
    return *this << std::string_view(buf, std::size_t(end - buf));
}

}  // namespace y3d::scene
