// le_bytes.h -- little-endian writing and reading of the fields of the tool's files
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace y3d::scene {

class le_writer {
public:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void i16(std::int16_t v) { u16(std::uint16_t(v)); }
    void u16(std::uint16_t v)
    {
        u8(std::uint8_t(v & 0xff));
        u8(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(std::uint16_t(v & 0xffff));
        u16(std::uint16_t(v >> 16));
    }
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void bytes(const std::uint8_t* p, std::size_t n) { out_.insert(out_.end(), p, p + n); }
    std::size_t size() const { return out_.size(); }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

// Reads past the end of the bytes as 0, as the loader leaves what a short file lacks.
class le_reader {
public:
    explicit le_reader(const std::vector<std::uint8_t>& in) : in_(in) {}
    std::uint8_t u8() { return pos_ < in_.size() ? in_[pos_++] : (pos_++, 0); }
    std::uint16_t u16()
    {
        const std::uint16_t lo = u8();
        return std::uint16_t(lo | (u8() << 8));
    }
    std::int16_t i16() { return std::int16_t(u16()); }
    std::uint32_t u32()
    {
        const std::uint32_t lo = u16();
        return lo | (std::uint32_t(u16()) << 16);
    }
    float f32() { return std::bit_cast<float>(u32()); }
    // n bytes at once, as n calls of u8 give them: a texture is 4,096 of them.
    void bytes(std::uint8_t* out, std::size_t n)
    {
        const std::size_t held = pos_ < in_.size() ? std::min(n, in_.size() - pos_) : 0;
        if (held)
            std::memcpy(out, in_.data() + pos_, held);
        std::memset(out + held, 0, n - held);
        pos_ += n;
    }
    std::size_t pos() const { return pos_; }

private:
    const std::vector<std::uint8_t>& in_;
    std::size_t pos_ = 0;
};

}  // namespace y3d::scene
