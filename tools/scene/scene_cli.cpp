// scene_cli.cpp -- y3d-scene's commands: new, info, export, build, bmp
#include "scene_cli.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "background.h"
#include "bmp_file.h"
#include "colour.h"
#include "default_art.h"
#include "files.h"
#include "object_obj.h"
#include "object_text.h"
#include "platform/notice.h"
#include "png_io.h"
#include "scene_file.h"
#include "scene_info.h"

#ifndef Y3D_VERSION
// Used when the build does not define the version.
#define Y3D_VERSION "0"
#endif

namespace y3d::scene {
namespace {

// The six textures side by side: 6 x 64 = 384 wide and 64 high. cmd_export lays the sheet out so
// and cmd_build accepts no other size.
constexpr int sheet_w = tex_count * tex_size, sheet_h = tex_size;

// Each command's text is at most 78 columns: --help indents it by two.
constexpr std::string_view main_help =
    "Usage: y3d-scene COMMAND [ARGUMENT]...\n"
    "Makes, checks and takes apart the scene file teste.y3d and the background\n"
    "fundo.bmp of y3d-demo.\n"
    "\n"
    "Commands:\n"
    "  new DIR             write the default DIR/teste.y3d and DIR/fundo.bmp\n"
    "  info [--json] FILE  show every field of a scene file, and warn of what would\n"
    "                      keep the demonstration from showing it as intended\n"
    "  export FILE DIR     the textures as PNGs, the palette, the object as text and\n"
    "                      as OBJ for 3D tools\n"
    "  build --textures SHEET.png [--object OBJECT] [--palette P] -o FILE\n"
    "                      a scene file from a texture sheet and an object file\n"
    "  bmp IMAGE.png --scene FILE [--fit] -o fundo.bmp\n"
    "                      a background from a picture, in the scene's palette\n"
    "\n"
    "  --help, --version   this text; the version\n"
    "'y3d-scene COMMAND --help' tells more of each command.\n"
    "\n"
    "Exit status: 0 done; 1 a failure (for info: a warning that the demonstration\n"
    "would not show the scene as intended); 2 a wrong command line.\n";

// This text and the four below serve two ends: `COMMAND --help` prints them as they are, and the
// general --help cuts them up. For that, each needs its whole usage on the first line, with
// "y3d-scene " in it, and a newline at its very end.
constexpr std::string_view new_help =
    "Usage: y3d-scene new DIR\n"
    "Writes the default scene DIR/teste.y3d (a textured cube that stays inside the\n"
    "part of the viewport that each frame restores) and its background\n"
    "DIR/fundo.bmp. DIR is made when missing; both files appear whole or not at\n"
    "all.\n";

constexpr std::string_view info_help =
    "Usage: y3d-scene info [--json] FILE\n"
    "Shows every field of the scene file FILE, then warns, naming the face or\n"
    "field, of: vertex numbers outside 1..8, texture numbers outside 1..6, texel\n"
    "coordinates outside 0..63, a file shorter than 25,989 bytes, a wrong or\n"
    "byte-swapped mark, coordinates that are not finite or beyond 1000, palette\n"
    "values above 63, a colour 0 that is not black (the screen is cleared to it),\n"
    "and an object that reaches outside the central block of the viewport at the\n"
    "start distance (it leaves trails). Bytes past the end are noted; the\n"
    "demonstration ignores them.\n"
    "\n"
    "  --json   the same as one JSON object, for scripts\n"
    "\n"
    "Exit status: 0 when the demonstration shows the scene as intended, 1 when a\n"
    "warning says that it would not, or the file cannot be read.\n";

constexpr std::string_view export_help =
    "Usage: y3d-scene export FILE DIR\n"
    "Writes into DIR (made when missing):\n"
    "  textures.png          the six textures in a row, 384 x 64, indexed with the\n"
    "                        level palette\n"
    "  texture1.png ... texture6.png\n"
    "                        each texture alone, 64 x 64\n"
    "  palette.gpl           the level palette as a GIMP palette (8 bits a\n"
    "                        component, the colours that y3d-demo shows)\n"
    "  palette.raw           the level palette as 768 bytes, red, green, blue,\n"
    "                        0..63\n"
    "  object.txt            the level's name, the 8 vertices and the 12 faces as\n"
    "                        text\n"
    "  object.obj, object.mtl\n"
    "                        the same object as Wavefront OBJ, with a material a\n"
    "                        texture that shows textureN.png, for 3D tools\n"
    "'y3d-scene build' reads them back into the same scene file, from object.txt\n"
    "or from object.obj.\n";

constexpr std::string_view build_help =
    "Usage: y3d-scene build --textures SHEET.png [--object OBJECT] [--palette P] -o FILE\n"
    "Writes the scene file FILE.\n"
    "\n"
    "  --textures SHEET.png  the six 64 x 64 textures in a row, 384 x 64 pixels. An\n"
    "                        indexed PNG keeps its indices, and its palette becomes\n"
    "                        the level palette (8 bits a component brought to 6); a\n"
    "                        true-colour PNG is brought to 256 colours by\n"
    "                        libimagequant, or dithered onto the palette of\n"
    "                        --palette\n"
    "  --object OBJECT       8 vertices and 12 faces: a Wavefront OBJ when the name\n"
    "                        ends in .obj, else an object file as below (export\n"
    "                        writes both); the default cube without it\n"
    "  --palette P           the level palette from a GIMP palette (.gpl), a\n"
    "                        768-byte file of 6-bit values, or a PNG: an indexed\n"
    "                        PNG gives its palette; a true-colour one (the picture\n"
    "                        for the background) gives 256 colours chosen for it\n"
    "                        and the sheet together. A palette chosen here holds\n"
    "                        black at index 0, the colour of the cleared screen; a\n"
    "                        given one stays as it is, with a warning when its\n"
    "                        index 0 is not black\n"
    "  -o FILE               the scene file to write\n"
    "\n"
    "An object file: one line each, '#' to the end of a line a comment.\n"
    "  name TEXT             the level's name, as: name y3d cube\n"
    "  vertex N X Y Z        vertex N of 1..8, as: vertex 1  -30 -30 -30\n"
    "  face N P1 P2 P3 TX1 TY1 TX2 TY2 TX3 TY3 T\n"
    "                        face N: corners P1 P2 P3 by vertex number, texels\n"
    "                        in 0..63, texture T of 1..6, as:\n"
    "                        face 1  1 2 4  0 0 63 0 63 63  1\n"
    "Corners run clockwise on the screen when the face turns its front to the eye.\n"
    "\n"
    "An OBJ, as 3D tools write it: 8 'v' lines, 'vt' lines, and 'f' lines of\n"
    "triangles or quads with corners V/VT or V/VT/VN (a quad A B C D is split\n"
    "along A-C into A B C and A C D; negative numbers count back). 'usemtl' names\n"
    "the texture of the faces after it: texture1 .. texture6, or a material whose\n"
    "map_Kd, in the mtllib file beside the OBJ, is texture1.png .. texture6.png.\n"
    "'o' gives the level's name; vn, g, s and comments are skipped. vt U V becomes\n"
    "texel column round(U x 63) and row round((1 - V) x 63), halves up: V grows\n"
    "upward, rows downward. The OBJ's y is up and z toward the viewer: a vertex\n"
    "(x, y, z) is (x, -y, -z) in the scene file, and its faces run counter-\n"
    "clockwise seen from the front.\n";

constexpr std::string_view bmp_help =
    "Usage: y3d-scene bmp IMAGE.png --scene FILE [--fit] -o fundo.bmp\n"
    "Makes the 320 x 200 background of the demonstration from a picture of any\n"
    "size. The screen shows its pixels at 4:3, so the picture is scaled to that\n"
    "shape and cropped to fill it; the colours are dithered onto the palette of the\n"
    "scene file FILE, so that the object looks the same once the background's\n"
    "palette has replaced the level's.\n"
    "\n"
    "  --scene FILE   the scene whose palette to use\n"
    "  --fit          show the whole picture between black bars instead of cropping\n"
    "  -o fundo.bmp   the background to write: an uncompressed 8-bit BMP, bottom\n"
    "                 row first\n";

// A wrong command line: exit status 2.
struct usage_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Options of the form --name VALUE and flags; the rest are operands.
struct parsed {
    // Keyed by the option as typed, dashes included. An option that was not given has no entry,
    // and the commands test for that.
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
    std::vector<std::string> operands;
    bool help = false;
};

// Sorts the arguments after the command name, args[0], into values, flags and operands. Only the
// options in the two lists are known, so what one command takes is an error for another. Reading
// goes on after --help, so a wrong option behind it is still reported as an error.
parsed parse(const std::vector<std::string>& args, const std::vector<std::string>& with_value,
             const std::vector<std::string>& flags)
{
    parsed p;
    for (std::size_t i = 1; i < args.size(); i++) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            p.help = true;
            continue;
        }
        bool known = false;
        for (const std::string& o : with_value)
            if (a == o) {
                if (i + 1 >= args.size())
                    throw usage_error(a + " needs a value");
                if (p.values.count(o))
                    throw usage_error(a + " given twice");
                // Every value names a file: an empty one would write or read nothing.
                if (args[i + 1].empty())
                    throw usage_error(a + " needs a name, not ''");
                // Steps over the value, so it is not read as an argument itself: in `-o --fit` the
                // file is named "--fit". `a` still refers to the option, as the arguments do not
                // move.
                p.values[o] = args[++i];
                known = true;
            }
        for (const std::string& o : flags)
            if (a == o) {
                p.flags[o] = true;
                known = true;
            }
        if (!known) {
            // A lone "-" is short enough to pass as an operand; anything longer that starts with a
            // dash must be a known option.
            if (a.size() > 1 && a[0] == '-')
                throw usage_error("unknown option '" + a + "'");
            if (a.empty())
                throw usage_error("an empty argument names no file");
            p.operands.push_back(a);
        }
    }
    return p;
}

// The count must match exactly. `usage` goes into the message, which run_cli prints with exit
// status 2.
void want_operands(const parsed& p, std::size_t n, const std::string& usage)
{
    if (p.operands.size() != n)
        throw usage_error(std::string(p.operands.size() < n ? "an argument is missing"
                                                            : "too many arguments") +
                          "; usage: " + usage);
}

// For options that a command cannot do without. The commands call it before they read a file, so a
// missing option shows up ahead of any fault in the input.
std::string need(const parsed& p, const std::string& option)
{
    const auto it = p.values.find(option);
    if (it == p.values.end())
        throw usage_error(option + " is needed");
    return it->second;
}

// A scene file that the demonstration would load, or a message naming the file.
scene_data read_scene(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = read_input(path);
    // An empty string from refusal means that the file is accepted. cmd_info does not come through
    // here: it decodes a file with faults too, in order to list them.
    if (std::string why = refusal(bytes); !why.empty())
        throw std::runtime_error(path + ": " + why);
    return decode_scene(bytes);
}

png_picture read_png(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = read_input(path);
    try {
        return decode_png(bytes);
    } catch (const std::exception& e) {
        // decode_png sees only bytes, so the file's name is put in front of its reason here.
        throw std::runtime_error(path + ": " + e.what());
    }
}

std::vector<std::uint8_t> as_bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

// --palette P: a GIMP palette, 768 bytes of 6-bit values, or a PNG: an indexed one gives
// its palette, a true-colour one the 256 colours that suit it and the sheet together.
palette read_palette(const std::string& path, const png_picture& sheet)
{
    const std::vector<std::uint8_t> bytes = read_input(path);
    // A PNG or GIMP palette with fewer than 256 colours leaves the remaining entries as they are
    // set here.
    palette pal{};
    if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N') {
        png_picture pic;
        try {
            pic = decode_png(bytes);
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ": " + e.what());
        }
        // An indexed sheet keeps its indices, which mean something only with a palette in a set
        // order. Colours chosen anew for a picture would come in an order of their own and repaint
        // the textures.
        if (!pic.indexed && sheet.indexed)
            throw std::runtime_error(path + ": a true-colour picture gives no palette for an "
                                            "indexed sheet, whose indices stay as they are");
        if (!pic.indexed)
            return choose_palette({&sheet, &pic});
        // Brings each 8-bit colour to 6 bits and keeps its position, so an index means the same
        // entry before and after.
        for (std::size_t i = 0; i < pic.colours.size() && i < 256; i++)
            pal[i] = to6(pic.colours[i]);
        return pal;
    }
    const std::string text(bytes.begin(), bytes.end());
    if (text.rfind("GIMP Palette", 0) == 0) {
        std::istringstream in(text);
        std::string line;
        int line_no = 0, n = 0;
        while (std::getline(in, line)) {
            line_no++;
            // Passes over the first line, blank lines, comments and the two header fields, the
            // forms that cmd_export writes above its colours. Any other line has to be a colour.
            if (line_no == 1 || line.empty() || line[0] == '#' || line.rfind("Name:", 0) == 0 ||
                line.rfind("Columns:", 0) == 0)
                continue;
            std::istringstream fields(line);
            int r, g, b;
            // The numbers are read as int and checked before the casts below: 300 is refused here,
            // where a cast to eight bits would make it 44. What follows the three numbers, the
            // colour's name, is not read.
            if (!(fields >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 ||
                b > 255)
                throw std::runtime_error(path + ":" + std::to_string(line_no) +
                                         ": a colour line is 'RED GREEN BLUE [name]', 0..255");
            // Tested before the store, so the 257th colour is refused and `pal` is not written
            // past its end.
            if (n == 256)
                throw std::runtime_error(path + ":" + std::to_string(line_no) +
                                         ": more than 256 colours");
            pal[std::size_t(n++)] = to6({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
        }
        return pal;
    }
    if (bytes.size() != 768)
        throw std::runtime_error(path + ": neither a GIMP palette nor 768 bytes (" +
                                 std::to_string(bytes.size()) + " bytes)");
    for (std::size_t i = 0; i < 768; i++)
        if (bytes[i] > 63)
            throw std::runtime_error(path + ": byte " + std::to_string(i) + " is " +
                                     std::to_string(bytes[i]) +
                                     "; a raw palette holds 6-bit values, 0..63");
    // Entry i takes the bytes 3i, 3i + 1 and 3i + 2, the last entry bytes 765 to 767. The values
    // are 6-bit already and go in without to6.
    for (std::size_t i = 0; i < 256; i++)
        pal[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]};
    return pal;
}

void make_folder(const std::string& dir)
{
    // With an error code the call does not throw for a file-system error, and the message can name
    // the folder. A folder that already exists is no error. The second test makes sure that the
    // path really is a folder.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw std::runtime_error(dir + ": " + ec.message());
    if (!std::filesystem::is_directory(dir))
        throw std::runtime_error(dir + ": not a folder");
}

// Adds the slash only when one is needed: "out" and "out/" both give "out/teste.y3d".
std::string in_folder(const std::string& dir, const std::string& name)
{
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

int cmd_new(const parsed& p)
{
    want_operands(p, 1, "y3d-scene new DIR");
    const std::string dir = p.operands[0];
    make_folder(dir);
    const scene_data s = make_scene();
    staged_outputs out;
    out.add(in_folder(dir, "teste.y3d"), encode_scene(s));
    // The background is encoded with the palette of the scene written beside it, so both files
    // carry the same colours.
    out.add(in_folder(dir, "fundo.bmp"), encode_bmp(make_background(), s.paleta));
    // Both files are added before the commit; an exception up to here leaves this function before
    // anything is committed.
    out.commit();
    return 0;
}

int cmd_info(const parsed& p, std::ostream& out, escape_finder escape_of)
{
    want_operands(p, 1, "y3d-scene info [--json] FILE");
    const std::string path = p.operands[0];
    // The raw bytes are kept next to the decoded scene because check_scene and both printers take
    // both.
    const std::vector<std::uint8_t> bytes = read_input(path);
    const scene_data s = decode_scene(bytes);
    const std::vector<finding> findings = check_scene(bytes, s, escape_of);
    if (p.flags.count("--json"))
        print_info_json(path, bytes, s, findings, out);
    else
        print_info(path, bytes, s, findings, out);
    // The report is written in full either way; only the exit status tells a script that the
    // demonstration would not show the scene as intended.
    return shows_as_intended(findings) ? 0 : 1;
}

int cmd_export(const parsed& p)
{
    want_operands(p, 2, "y3d-scene export FILE DIR");
    const scene_data s = read_scene(p.operands[0]);
    const std::string dir = p.operands[1];
    make_folder(dir);
    // The palette at 8 bits a component, for the PNGs and the GIMP palette. The raw palette below
    // takes the 6-bit values from the scene itself.
    const std::vector<rgb8> colours = palette8(s.paleta);

    staged_outputs out;
    std::vector<std::uint8_t> sheet(std::size_t(sheet_w) * sheet_h);
    for (int k = 0; k < tex_count; k++) {
        const texture& t = s.textures[std::size_t(k)];
        for (int v = 0; v < tex_size; v++)
            for (int u = 0; u < tex_size; u++)
                sheet[std::size_t(v) * sheet_w + std::size_t(k * tex_size + u)] =
                    t[std::size_t(v * tex_size + u)];
        out.add(in_folder(dir, "texture" + std::to_string(k + 1) + ".png"),
                encode_indexed_png(tex_size, tex_size, {t.begin(), t.end()}, colours));
    }
    out.add(in_folder(dir, "textures.png"),
            encode_indexed_png(sheet_w, sheet_h, sheet, colours));

    // Each header line has one of the forms that read_palette skips; a line of another form would
    // be taken for a colour and refused when the palette is read back.
    std::string gpl = "GIMP Palette\nName: " + object_of(s).name.value_or("") +
                      "\nColumns: 16\n# y3d level palette: each 6-bit value v as the nearest "
                      "of 0..255 to v * 255 / 63\n";
    std::vector<std::uint8_t> raw;
    for (int i = 0; i < 256; i++) {
        const rgb8 c = colours[std::size_t(i)];
        // The longest line, "255 255 255", a tab, "Index 255" and a newline, has 22 characters, so
        // 48 bytes hold it with its terminator.
        char line[48];
        std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", c[0], c[1], c[2], i);
        gpl += line;
        const rgb& c6 = s.paleta[std::size_t(i)];
        raw.insert(raw.end(), {c6.r, c6.g, c6.b});
    }
    out.add(in_folder(dir, "palette.gpl"), as_bytes(gpl));
    out.add(in_folder(dir, "palette.raw"), raw);
    out.add(in_folder(dir, "object.txt"), as_bytes(format_object(object_of(s))));
    // The name given here goes into the OBJ as its material library, so it has to be the name
    // under which the next line stores that library.
    out.add(in_folder(dir, "object.obj"), as_bytes(format_obj(object_of(s), "object.mtl")));
    out.add(in_folder(dir, "object.mtl"), as_bytes(format_mtl()));
    out.commit();
    return 0;
}

// Takes the object first, then the sheet, then the palette, and builds the scene in memory. Each
// fault is thrown before write_output is reached, so a failed build leaves the target untouched.
// The warning about colour 0 is no failure: the file is written and the status is 0.
int cmd_build(const parsed& p, std::ostream& err)
{
    want_operands(p, 0, "y3d-scene build --textures SHEET.png [--object OBJECT] -o FILE");
    const std::string sheet_path = need(p, "--textures"), target = need(p, "-o");

    // Every input is read and checked before anything is written.
    scene_object obj;
    if (const auto it = p.values.find("--object"); it != p.values.end()) {
        const std::string& path = it->second;
        object_error e;
        // An OBJ's material libraries lie beside it.
        const read_library library = [&](const std::string& name, std::string& text,
                                         std::string& why) {
            // parse_obj expects a false and a reason from its library reader, so the exceptions of
            // reading a file end here. For "models/cube.obj" a library "cube.mtl" is read from
            // "models/cube.mtl".
            try {
                text = read_text((std::filesystem::path(path).parent_path() / name).string());
                return true;
            } catch (const std::exception& x) {
                why = x.what();
                return false;
            }
        };
        if (!(is_obj_name(path) ? parse_obj(read_text(path), library, obj, e)
                                : parse_object(read_text(path), obj, e)))
            throw std::runtime_error(it->second + ":" +
                                     (e.line ? std::to_string(e.line) + ":" : "") + " " +
                                     e.message);
    } else {
        // Only the geometry is taken from this scratch scene. obj.name stays unset, so the default
        // name is used further down.
        scene_data cube;
        put_default_cube(cube);
        obj.vertices = cube.vertex_list;
        obj.faces = cube.face_list;
    }
    const png_picture sheet = read_png(sheet_path);
    // The loop that fills the textures counts on this size: it reads `index` up to 384 x 64
    // entries without another test.
    if (sheet.width != sheet_w || sheet.height != sheet_h)
        throw std::runtime_error(sheet_path + ": " + std::to_string(sheet.width) + " x " +
                                 std::to_string(sheet.height) +
                                 " pixels; a texture sheet is 384 x 64, six 64 x 64 "
                                 "textures in a row");
    const auto pal_it = p.values.find("--palette");

    scene_data s;
    std::vector<std::uint8_t> index;
    if (sheet.indexed) {
        // The texels are copied as indices and no colour is matched. With --palette only the table
        // behind them is replaced, so index 5 stays 5 and shows whatever colour the given palette
        // has there.
        index = sheet.index;
        for (std::size_t i = 0; i < sheet.colours.size() && i < 256; i++)
            s.paleta[i] = to6(sheet.colours[i]);
        if (pal_it != p.values.end())
            s.paleta = read_palette(pal_it->second, sheet);
    } else {
        // The palette must be settled before the dithering, which maps each pixel onto it.
        // read_palette is given the sheet as well, because a true-colour picture gets a palette
        // chosen for both.
        s.paleta = pal_it != p.values.end() ? read_palette(pal_it->second, sheet)
                                            : choose_palette({&sheet});
        index = dither_to_palette(sheet.rgba, sheet_w, sheet_h, s.paleta);
    }
    for (int k = 0; k < tex_count; k++)
        for (int v = 0; v < tex_size; v++)
            for (int u = 0; u < tex_size; u++)
                s.textures[std::size_t(k)][std::size_t(v * tex_size + u)] =
                    index[std::size_t(v) * sheet_w + std::size_t(k * tex_size + u)];
    // value_or stands in only for a missing name: an object file with a bare "name" line keeps its
    // empty name.
    set_level_defaults(s, obj.name.value_or(default_name));
    put_object(s, obj);
    // Called once put_object has stored the vertices, so that the scene already holds its final
    // geometry.
    set_radii(s);
    write_output(target, encode_scene(s));
    // A palette chosen here has black at index 0; a given one stays as given, with a word.
    if (const std::string why = clear_colour_not_black(s.paleta); !why.empty())
        err << "y3d-scene: warning: "
            << (pal_it != p.values.end() ? pal_it->second : sheet_path) << ": palette index 0 "
            << why << "\n";
    return 0;
}

int cmd_bmp(const parsed& p)
{
    want_operands(p, 1, "y3d-scene bmp IMAGE.png --scene FILE -o fundo.bmp");
    const std::string scene_path = need(p, "--scene"), target = need(p, "-o");
    const png_picture pic = read_png(p.operands[0]);
    const scene_data s = read_scene(scene_path);
    // The picture is brought to the palette of the scene, and the BMP is written with that same
    // palette. Both calls must get the same one, or the pixels would point at other colours.
    const image img = make_background_from(pic, p.flags.count("--fit") > 0, s.paleta);
    write_output(target, encode_bmp(img, s.paleta));
    return 0;
}

}  // namespace

// `args` starts with the command, without the program's name. The return value is the exit status:
// 0 done, 1 a failure, or findings from info, and 2 a wrong command line. Exceptions from a
// command that derive from std::exception are turned into a message and a status here.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            escape_finder escape_of)
{
    if (args.empty()) {
        err << "y3d-scene: a command is needed (try 'y3d-scene --help')\n";
        return 2;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        // The whole story, each command's own help after the summary: the man page is made
        // from this text.
        out << main_help;
        for (std::string_view help : {new_help, info_help, export_help, build_help, bmp_help}) {
            // Drops "Usage: ", so that the heading starts with the program's name.
            help.remove_prefix(help.find("y3d-scene "));
            // the usage line as a heading, the rest indented below it
            std::size_t at = help.find('\n') + 1;
            out << "\n" << help.substr(0, at);
            while (at < help.size()) {
                // Counts on every text ending in a newline: without one, find would give npos,
                // npos + 1 is 0, and the loop would start again from the top. An empty line gets
                // no indent, which avoids blanks at its end.
                const std::size_t next = help.find('\n', at) + 1;
                const std::string_view line = help.substr(at, next - at);
                out << (line == "\n" ? "" : "  ") << line;
                at = next;
            }
        }
        return 0;
    }
    if (command == "--version") {
        out << "y3d-scene " << Y3D_VERSION << "\n";
        return 0;
    }
    struct command_info {
        const char* name;
        std::string_view help;
        std::vector<std::string> with_value, flags;
    };
    // One row a command: its name, its help, the options that take a value and the flags. parse
    // refuses whatever is not listed here, so a new option needs an entry before its command can
    // see it.
    const command_info commands[] = {
        {"new", new_help, {}, {}},
        {"info", info_help, {}, {"--json"}},
        {"export", export_help, {}, {}},
        {"build", build_help, {"--textures", "--object", "--palette", "-o"}, {}},
        {"bmp", bmp_help, {"--scene", "-o"}, {"--fit"}},
    };
    for (const command_info& c : commands) {
        if (command != c.name)
            continue;
        try {
            const parsed p = parse(args, c.with_value, c.flags);
            // Help comes before the command runs, so `build --help` needs neither operands nor the
            // options that the command would otherwise demand.
            if (p.help) {
                out << c.help;
                return 0;
            }
            if (command == "new")
                return cmd_new(p);
            if (command == "info")
                return cmd_info(p, out, escape_of);
            if (command == "export")
                return cmd_export(p);
            if (command == "build")
                return cmd_build(p, err);
            // The row left over is bmp. A command added to the table needs a test of its own
            // above, or it would end up here.
            return cmd_bmp(p);
        } catch (const usage_error& e) {
            err << "y3d-scene " << command << ": " << notice_escape(e.what())
                << " (try 'y3d-scene " << command << " --help')\n";
            return 2;
        } catch (const std::exception& e) {
            err << "y3d-scene: " << notice_escape(e.what()) << "\n";
            return 1;
        }
    }
    // Reached only when no row matched, as each branch of the loop for a matching command returns.
    err << "y3d-scene: unknown command '" << notice_escape(command)
        << "' (try 'y3d-scene --help')\n";
    return 2;
}

}  // namespace y3d::scene
