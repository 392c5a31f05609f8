// scene_cli.cpp -- the "new" and "info" commands of y3d-scene.
#include "scene_cli.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "scene_gen.h"

#ifndef Y3D_VERSION
#define Y3D_VERSION "0"
#endif

namespace y3d::scene {
namespace {

constexpr std::string_view usage_text =
    "usage: y3d-scene new DIR     write DIR/teste.y3d and DIR/fundo.bmp\n"
    "       y3d-scene info FILE   summarise a teste.y3d scene file\n"
    "       y3d-scene --help      show this text\n"
    "       y3d-scene --version   show the version\n";

std::vector<std::uint8_t> read_file(const std::string& path) {
  // A folder opens as a stream and fails only on the first read: name it plainly.
  if (std::filesystem::is_directory(path)) throw std::runtime_error("cannot read " + path + ": Is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

void print_info(const scene_data& s, std::ostream& out) {
  out << "header: conf 0x" << std::hex << static_cast<std::uint16_t>(s.conf) << std::dec << " flags " << s.flags
      << " versao " << s.versao << " texttype " << s.texttype << "\n"
      << "        tex_start " << s.tex_start << " obj_start " << s.obj_start << " lvl_start " << s.lvl_start << "\n"
      << "        texts " << s.texts << " objs " << s.objs << " levels " << s.levels << " players " << s.players
      << "\n";

  std::string name;
  for (char c : s.nome) {
    if (c == '\0') break;
    name += c;
  }
  out << "level: \"" << name << "\" objs " << s.level_objs << " flags " << s.level_flags << " lights " << s.lights
      << "\n"
      << "       inipos (" << s.inipos.x << ", " << s.inipos.y << ", " << s.inipos.z << ") inidir (" << s.inidir[0]
      << ", " << s.inidir[1] << ", " << s.inidir[2] << ")\n";

  // Darkest, middle and lightest shade of each ramp show the palette's shape.
  const rgb& black = s.paleta[0];
  out << "palette (index: r g b, 6-bit; 0 is " << +black.r << " " << +black.g << " " << +black.b << "):\n";
  for (int k = 0; k <= static_cast<int>(ramp::dusk); ++k) {
    const ramp r = static_cast<ramp>(k);
    out << " ";
    for (int i : {ramp_base(r), ramp_base(r) + ramp_size(r) / 2, ramp_base(r) + ramp_size(r) - 1}) {
      const rgb& c = s.paleta[static_cast<std::size_t>(i)];
      out << " " << std::setw(3) << i << ": " << std::setw(2) << +c.r << " " << std::setw(2) << +c.g << " "
          << std::setw(2) << +c.b;
    }
    out << "\n";
  }

  out << "textures:";
  for (int k = 0; k < tex_count; ++k) {
    const texture& t = s.textures[static_cast<std::size_t>(k)];
    out << " " << k + 1 << "=[" << +t[0] << ".." << +t[32 * tex_size + 32] << "]";
  }
  out << "  (corner..centre index)\n";

  out << "object: verts " << s.verts << " faces " << s.faces << " flags " << s.object_flags << " max_raio "
      << s.max_raio << " mid_raio " << s.mid_raio << "\n";
  out << "faces (p1 p2 p3 | tex coords | txn):\n";
  for (std::size_t i = 0; i < s.face_list.size(); ++i) {
    const face& f = s.face_list[i];
    out << "  " << std::setw(2) << i + 1 << ": " << f.p1 << " " << f.p2 << " " << f.p3 << " | (" << f.tx1 << "," << f.ty1
        << ") (" << f.tx2 << "," << f.ty2 << ") (" << f.tx3 << "," << f.ty3 << ") | " << f.txn;
    if (f.cor || f.midz || f.culled) out << "  cor " << f.cor << " midz " << f.midz << " culled " << f.culled;
    out << "\n";
  }
  out << "vertices (x y z):\n";
  for (std::size_t i = 0; i < s.vertex_list.size(); ++i) {
    const vertex& v = s.vertex_list[i];
    out << "  " << i + 1 << ": " << v.x << " " << v.y << " " << v.z << "\n";
  }
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << usage_text;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "y3d-scene " << Y3D_VERSION << "\n";
    return 0;
  }
  if (args.size() != 2 || (args[0] != "new" && args[0] != "info")) {
    err << usage_text;
    return 2;
  }
  try {
    if (args[0] == "new") {
      write_assets(args[1]);
    } else {
      print_info(decode_scene(read_file(args[1])), out);
    }
  } catch (const std::exception& e) {
    // One line, whatever the file name holds: control characters are shown escaped.
    std::string line;
    for (char c : std::string_view(e.what())) {
      const auto u = static_cast<unsigned char>(c);
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, u == '\n' ? "\\n" : "\\x%02X", u);
      line += u < 0x20 || u == 0x7F ? std::string(escaped) : std::string(1, c);
    }
    err << "y3d-scene: " << line << "\n";
    return 1;
  }
  return 0;
}

}  // namespace y3d::scene
