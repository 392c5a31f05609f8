// scene_gen.h -- builds, encodes and decodes the default scene and background.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace y3d::scene {

inline constexpr int tex_size = 64;
inline constexpr int tex_count = 6;
inline constexpr int screen_w = 320;
inline constexpr int screen_h = 200;

// Byte layout of teste.y3d. Records are packed; everything is little-endian.
inline constexpr std::size_t header_size = 22;
inline constexpr std::size_t texture_bytes = tex_size * tex_size;
inline constexpr std::size_t level_header_size = 841;
inline constexpr std::size_t object_header_size = 14;
inline constexpr std::size_t face_size = 26;
inline constexpr std::size_t vertex_size = 28;
inline constexpr std::size_t tex_offset = header_size;
inline constexpr std::size_t level_offset = tex_offset + tex_count * texture_bytes;
inline constexpr std::size_t object_offset = level_offset + level_header_size;
inline constexpr std::size_t faces_offset = object_offset + object_header_size;
inline constexpr int face_count = 12;
inline constexpr int vertex_count = 8;
inline constexpr std::size_t vertices_offset = faces_offset + face_count * face_size;
inline constexpr std::size_t scene_file_size = vertices_offset + vertex_count * vertex_size;
static_assert(scene_file_size == 25989);

inline constexpr std::int16_t scene_mark = 0x2666;

// fundo.bmp layout: file header, info header, 256 colours, then pixels.
inline constexpr std::size_t bmp_pixel_offset = 14 + 40 + 256 * 4;
inline constexpr std::size_t bmp_file_size = bmp_pixel_offset + screen_w * screen_h;
static_assert(bmp_file_size == 65078);

struct rgb {
  std::uint8_t r = 0, g = 0, b = 0;  // 6-bit, 0..63
  bool operator==(const rgb&) const = default;
};
using palette = std::array<rgb, 256>;

// Palette ramps: index 0 is black, then ramps of ramp_len shades, dark to light.
inline constexpr int ramp_len = 32;
enum class ramp : int { grey = 0, red, green, blue, gold, purple, cyan, dusk };
inline constexpr int ramp_base(ramp r) { return 1 + static_cast<int>(r) * ramp_len; }
// The last ramp is one shade short: 1 + 7 * 32 + 31 == 256.
inline constexpr int ramp_size(ramp r) { return r == ramp::dusk ? ramp_len - 1 : ramp_len; }

struct vertex {
  float x = 0, y = 0, z = 0;
  float rx = 0, ry = 0, rz = 0;  // filled by the renderer
  std::int16_t px = 0, py = 0;   // filled by the renderer
  bool operator==(const vertex&) const = default;
};

struct face {
  std::int16_t cor = 0;
  std::int16_t p1 = 0, p2 = 0, p3 = 0;  // vertex numbers, 1-based
  std::int16_t tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0, tx3 = 0, ty3 = 0;
  std::int16_t txn = 0;  // texture number, 1-based
  std::int16_t midz = 0, culled = 0;
  bool operator==(const face&) const = default;
};

using texture = std::array<std::uint8_t, texture_bytes>;  // texel (u, v) at v * 64 + u

struct scene_data {
  // Y3D_Header
  std::int16_t conf = scene_mark, flags = 0, versao = 1, texttype = 0;
  std::int16_t tex_start = static_cast<std::int16_t>(tex_offset);
  std::int16_t obj_start = static_cast<std::int16_t>(object_offset);
  std::int16_t lvl_start = static_cast<std::int16_t>(level_offset);
  std::int16_t texts = tex_count, objs = 1, levels = 1, players = 1;

  std::array<texture, tex_count> textures{};

  // Ylevel_Header
  std::array<char, 33> nome{};
  palette paleta{};
  std::int16_t level_objs = 1, level_flags = 0, lights = 0;
  vertex inipos{};
  std::array<std::int16_t, 3> inidir{};

  // Yobject_Header
  std::int16_t verts = vertex_count, faces = face_count, object_flags = 0;
  float max_raio = 0, mid_raio = 0;

  std::array<face, face_count> face_list{};
  std::array<vertex, vertex_count> vertex_list{};

  bool operator==(const scene_data&) const = default;
};

struct image {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(screen_w * screen_h);  // top row first
  std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * screen_w + x]; }
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * screen_w + x]; }
};

palette make_palette();
texture make_texture(int number);  // number 1..6
scene_data make_scene();
image make_background();

std::vector<std::uint8_t> encode_scene(const scene_data& s);
// Throws std::runtime_error when the bytes are not a scene of the expected shape.
scene_data decode_scene(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> encode_bmp(const image& img, const palette& pal);

// Writes dir/teste.y3d and dir/fundo.bmp; throws std::runtime_error on failure.
void write_assets(const std::filesystem::path& dir);

}  // namespace y3d::scene
