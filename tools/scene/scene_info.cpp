// scene_info.cpp -- check_scene and the two forms of the report
#include "scene_info.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "report_text.h"
#include "view_check.h"

namespace y3d::scene {
namespace {

// Beyond this the eye, which travels from -1000 to 100, can never see the object whole.
constexpr double huge_coordinate = 1000;
// Palette entries named one by one before the rest are counted.
constexpr int palette_findings_shown = 8;

// " %2d" and "  %2d" of a byte by hand: a printf for each of the palette's 768 values was
// a tenth of an info.
char* put_2d(char* at, int v, const char* gap)
{
    // Only a single digit is padded: a palette byte of 100 or more takes three places and widens
    // its line. Returns the new end and leaves the room to the caller.
    while (*gap)
        *at++ = *gap++;
    if (v >= 0 && v < 10)
        *at++ = ' ';
    return put_decimal(at, (long long)v);
}

// A line of fixed texts and 16-bit numbers built on the stack, then written in one piece:
// a report_text call a field, for the faces and the palette, was a tenth of an info under
// the sanitizers. Its room is more than any such line takes.
struct row {
    char text[512];
    // Points into the row's own text, so a row must not be copied: the copy would go on writing
    // into the first one's buffer.
    char* at = text;
    // inlined, so that a fixed text's length is known and its copy is a few stores
    [[gnu::always_inline]] row& operator<<(std::string_view t)
    {
        std::memcpy(at, t.data(), t.size());
        at += t.size();
        return *this;
    }
    // Palette bytes and 16-bit fields both arrive here by promotion to int, so a byte of 65 is
    // written as 65 and not as the letter A.
    [[gnu::always_inline]] row& operator<<(int v)
    {
        at = put_decimal(at, (long long)v);
        return *this;
    }
    // A view into the row, good only while the row lives; check_range copies it into strings
    // before its rows go.
    std::string_view line() const { return {text, std::size_t(at - text)}; }
};

// Commas go in from the right: 1234567 gets one at 4, then one at 1, and becomes 1,234,567. Three
// digits or fewer stay as they are, since i starts at 0 or below.
std::string num(std::size_t n)
{
    std::string s = std::to_string(n);
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(s.begin() + i, ',');
    return s;
}

std::string fmt(float v)
{
    // %g keeps six significant digits, so 1234567 reads 1.23457e+06, and even a long value, an
    // infinity or a NaN fits in the 32 bytes.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

// The name may fill all 33 bytes with no zero at its end, so the loop is bounded by the array and
// not by a terminator.
std::string name_of(const scene_data& s)
{
    std::string name;
    for (char c : s.nome) {
        if (c == '\0')
            break;
        name += c;
    }
    return name;
}

void check_range(std::vector<finding>& out, int face_no, const char* field, int v, int lo,
                 int hi, const char* what)
{
    // Both bounds are allowed values. The finding carries the field's name twice, once as its own
    // field and once at the start of the message, so the message can be read alone.
    if (v >= lo && v <= hi)
        return;
    // one string each, not a chain of them, and no printf: a fuzzed file has a hundred of
    // these, and the sanitizers' printf reads its format anew at each
    row where, message;
    where << "face " << face_no;
    message << field << " = " << v << " is outside " << lo << ".." << hi << " (" << what << ")";
    out.push_back({std::string(where.line()), field, std::string(message.line())});
}

// These two wrappers select the JSON forms of operator<< below; a string or a float given bare to
// report_text takes its plain form. This one holds only a view, so it belongs in the same
// expression as the string it wraps: json_string(name_of(s)) works because the temporary lives
// until the statement ends.
struct json_string {
    explicit json_string(std::string_view t) : text(t) {}
    std::string_view text;
};
struct json_float {
    explicit json_float(float v) : value(v) {}
    float value;
};

// Whether one of the eight bytes of w needs an escape in JSON: below 0x20, 0x7f and above,
// a quote or a backslash. A byte below n (n <= 128) sets its top bit in (w - n) & ~w, byte
// by byte, when no byte before it does; a byte equal to n is a byte of w ^ n below 1.
constexpr bool needs_escape(std::uint64_t w)
{
    // Multiplying by ones repeats a value in all eight bytes, and tops picks each byte's top bit.
    // With n = 0x20, a byte 0x1f gives 0xff & 0xe0, top bit set; a byte 0x20 gives 0 and passes. A
    // borrow can mark the next byte up falsely, but only after a lower byte has truly matched, so
    // the answer for the whole word holds. The plain w adds the bytes from 0x80 up.
    constexpr std::uint64_t ones = 0x0101010101010101u, tops = ones << 7;
    const auto below = [](std::uint64_t x, std::uint64_t n) { return (x - n * ones) & ~x; };
    return ((below(w, 0x20) | below(w ^ ('"' * ones), 1) | below(w ^ ('\\' * ones), 1) |
             below(w ^ (0x7f * ones), 1) | w) &
            tops) != 0;
}
// The nearest bytes that must pass: the space, just above the control codes; ! and # on either
// side of the quote; [ and ] on either side of the backslash; and ~ just below 0x7f.
static_assert(!needs_escape(0x2020202020202020u) && !needs_escape(0x7e7e5b5d21237e41u));
// One word a case, with the byte to catch in differing places: quote, backslash, 0x1f, 0x7f, 0x80
// with 0xff, and zero.
static_assert(needs_escape(0x2020202020202022u) && needs_escape(0x5c20202020202020u) &&
              needs_escape(0x20201f2020202020u) && needs_escape(0x207f202020202020u) &&
              needs_escape(0x80202020202020ffu) && needs_escape(0x2020202020200020u));

// A string in JSON's quotes, escaped where JSON needs it; runs that need no escape go in
// whole.
report_text& operator<<(report_text& out, json_string s)
{
    out << '"';
    // by pointer: the string view's operator[] and substr were calls, in the fuzz build
    // with libFuzzer's tracing of comparisons, at every byte
    const char* text = s.text.data();
    const std::size_t size = s.text.size();
    // Start of the text not yet written. Everything from run to i is known to need no escape; it
    // goes out before each escape, and what is left goes out after the loop.
    std::size_t run = 0;
    for (std::size_t i = 0; i < size; i++) {
        // eight bytes at a time past those that need no escape: a fuzzed file's findings
        // are thousands of bytes, and a test a byte was a twentieth of an info
        for (std::uint64_t w; size - i >= 8 && (std::memcpy(&w, text + i, 8), !needs_escape(w));)
            i += 8;
        // The skip above can end exactly at the end of the text, as with eight plain letters;
        // without this test text[i] would be read past it.
        if (i == size)
            break;
        // Unsigned, so that a byte from 0x80 up is not negative, which would spoil both the
        // comparisons and the index into hex. When a word holds a byte to escape, the plain bytes
        // ahead of it come through here one at a time and leave by the continue.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '"' && c != '\\' && c >= 0x20 && c < 0x7f)
            continue;
        out << std::string_view(text + run, i - run);
        run = i + 1;
        if (c == '"' || c == '\\') {
            out << '\\' << char(c);
        } else {
            constexpr char hex[] = "0123456789abcdef";
            out << "\\u00" << hex[c >> 4] << hex[c & 15];
        }
    }
    return out << std::string_view(text + run, size - run) << '"';
}

// A float as JSON has it: 9 digits give the float back; no infinity or NaN in JSON.
report_text& operator<<(report_text& out, json_float v)
{
    if (!std::isfinite(v.value))
        return out << "null";
    return out.put_g(v.value, 9);
}

}  // namespace

colours_used colours_of(const texture& t)
{
    // a byte a colour, eight texels a load: a sanitizer's check a load and a store of each
    // texel was a tenth of an info in the fuzz build
    static_assert(texture_bytes % 8 == 0);
    std::uint8_t seen[256] = {};
    for (std::size_t i = 0; i < t.size(); i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, t.data() + i, sizeof eight);
        // Takes the bytes from the low end of the word. Which texel comes first depends on the
        // machine's byte order, but marking colours as seen does not depend on order.
        for (int j = 0; j < 8; j++, eight >>= 8)
            seen[eight & 0xff] = 1;
    }
    colours_used u;
    for (int c = 0; c < 256; c++)
        if (seen[c]) {
            // c only rises, so the first colour seen is the lowest and the last one seen stays as
            // the highest.
            if (u.count == 0)
                u.lowest = c;
            u.highest = c;
            u.count++;
        }
    return u;
}

// Entry k belongs to texture number k + 1. Both reports take this result as an argument, so one
// pass over the texels can serve more than one report.
texture_colours colours_of(const scene_data& s)
{
    texture_colours all;
    for (int k = 0; k < tex_count; k++)
        all[std::size_t(k)] = colours_of(s.textures[std::size_t(k)]);
    return all;
}

// No findings at all counts as intended, and so do harmless ones alone; a single other finding is
// enough for false. The text report's last line and the JSON's "ok" both come from here.
bool shows_as_intended(const std::vector<finding>& findings)
{
    for (const finding& f : findings)
        if (!f.harmless)
            return false;
    return true;
}

std::string clear_colour_not_black(const palette& pal)
{
    // what the DAC shows: its 6 bits
    const int r = pal[0].r & 63, g = pal[0].g & 63, b = pal[0].b & 63;
    if (r == 0 && g == 0 && b == 0)
        return "";
    return "(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) +
           ") is not black: the screen is cleared to colour 0, around the texture preview "
           "and behind the text in mode 13h";
}

// Size and mark are judged from the raw bytes, the rest from the decoded s. Nothing returns early:
// a file cut short is reported as such and then also for the zeros decoded in place of what it
// lacks, for instance p1 = 0 outside 1..8.
std::vector<finding> check_scene(const std::vector<std::uint8_t>& bytes, const scene_data& s,
                                 escape_finder escape_of)
{
    std::vector<finding> out;
    out.reserve(64);  // a fuzzed file has dozens; growing one by one moved them all each time
    if (bytes.size() < 2 || bytes[0] != 0x66 || bytes[1] != 0x26) {
        // Low byte first: a file starting 26 66 gives 0x6626, the swapped case below. The -1 only
        // stands in when there are fewer than two bytes, and the message then chosen does not use
        // it.
        const int mark = bytes.size() >= 2 ? bytes[0] | bytes[1] << 8 : -1;
        char got[16];
        std::snprintf(got, sizeof got, "0x%04x", unsigned(mark));
        std::string m =
            bytes.size() < 2 ? "the file is too short to hold the mark 0x2666"
            : mark == 0x6626
                ? "mark 0x6626 is 0x2666 with its bytes swapped (written big-endian)"
                : std::string("mark ") + got + " is not 0x2666";
        out.push_back({"conf", "conf", m + "; the demonstration refuses the file"});
    }
    // A short file is a warning, while bytes past the end give a finding marked harmless, which
    // leaves shows_as_intended true.
    if (bytes.size() < scene_file_size)
        out.push_back({"file", "",
                       num(bytes.size()) + " bytes, a scene file has " + num(scene_file_size) +
                           "; the demonstration refuses the file"});
    else if (bytes.size() > scene_file_size)
        out.push_back({"file", "",
                       num(bytes.size() - scene_file_size) + " bytes past offset " +
                           num(scene_file_size) + ", which the demonstration ignores",
                       true});

    if (const std::string why = clear_colour_not_black(s.paleta); !why.empty())
        out.push_back({"palette 0", "", why});

    int bad_entries = 0;
    for (int i = 0; i < 256; i++) {
        const rgb& c = s.paleta[std::size_t(i)];
        const std::array<std::pair<const char*, int>, 3> parts = {
            {{"red", c.r}, {"green", c.g}, {"blue", c.b}}};
        for (auto [part, v] : parts) {
            if (v <= 63)
                continue;
            // Counting goes on past the eighth value though no more are named, so the finding
            // after the loop can tell how many were left out: with 100 values too high, eight are
            // named and it says 92 more.
            if (++bad_entries <= palette_findings_shown)
                out.push_back({"palette " + std::to_string(i), part,
                               std::string(part) + " = " + std::to_string(v) +
                                   " is above 63 (the DAC keeps 6 bits: it shows " +
                                   std::to_string(v & 63) + ")"});
        }
    }
    if (bad_entries > palette_findings_shown)
        out.push_back({"palette", "",
                       std::to_string(bad_entries - palette_findings_shown) +
                           " more palette values above 63"});

    // Runs over the fixed number of faces, whatever s.faces says, since decode_scene always fills
    // that many. Findings number faces from 1, as p1..p3 number vertices and txn textures.
    for (int k = 0; k < face_count; k++) {
        const face& f = s.face_list[std::size_t(k)];
        const int n = k + 1;
        const char* corner = "a vertex number: the face is not drawn";
        check_range(out, n, "p1", f.p1, 1, vertex_count, corner);
        check_range(out, n, "p2", f.p2, 1, vertex_count, corner);
        check_range(out, n, "p3", f.p3, 1, vertex_count, corner);
        const char* texel = "a texel coordinate: the face shows texels of other textures";
        check_range(out, n, "tx1", f.tx1, 0, 63, texel);
        check_range(out, n, "ty1", f.ty1, 0, 63, texel);
        check_range(out, n, "tx2", f.tx2, 0, 63, texel);
        check_range(out, n, "ty2", f.ty2, 0, 63, texel);
        check_range(out, n, "tx3", f.tx3, 0, 63, texel);
        check_range(out, n, "ty3", f.ty3, 0, 63, texel);
        check_range(out, n, "txn", f.txn, 1, tex_count,
                    "a texture number: the face wears texels of other textures");
    }

    // One bad coordinate is enough to skip the search over rotations below, so escape_of is given
    // only finite coordinates of at most 1000 in size.
    bool coordinates_usable = true;
    for (int k = 0; k < vertex_count; k++) {
        const vertex& v = s.vertex_list[std::size_t(k)];
        const std::array<std::pair<const char*, float>, 3> parts = {
            {{"x", v.x}, {"y", v.y}, {"z", v.z}}};
        for (auto [axis, c] : parts) {
            std::string why;
            // Must come before the size test: a NaN compares false with the limit and would pass
            // it. The limit itself is allowed, so 1000 and -1000 give no finding.
            if (!std::isfinite(c))
                why = std::string(axis) + " = " + fmt(c) + " is not a finite number";
            else if (std::fabs(c) > huge_coordinate)
                why = std::string(axis) + " = " + fmt(c) +
                      " is huge: beyond 1000 the eye never sees the object whole";
            if (!why.empty()) {
                out.push_back({"vertex " + std::to_string(k + 1), axis, why});
                coordinates_usable = false;
            }
        }
    }
    if (coordinates_usable) {
        // An empty result means that no rotation tried takes the object out of the block, and
        // nothing is added.
        if (const auto escape = escape_of(s.vertex_list)) {
            char where[160];
            // The screen position is quoted only when the vertex could be projected; one that
            // reaches the eye has none to quote.
            if (escape->projected)
                std::snprintf(where, sizeof where, "lands at (%d, %d)", escape->px, escape->py);
            else
                std::snprintf(where, sizeof where, "reaches the eye");
            out.push_back(
                {"object", "",
                 "reaches outside the central block that each frame restores (x 40..119, "
                 "y 20..79) at the start distance: vertex " +
                     std::to_string(escape->vertex) + " " + where + " at angles " +
                     std::to_string(escape->ax) + ", " + std::to_string(escape->ay) + ", " +
                     std::to_string(escape->az) + ", and leaves trails"});
        }
    }
    return out;
}

// Takes findings and colours ready made and judges nothing itself; findings must come from
// check_scene on the same bytes and scene, or the last line will not match the figures above it.
void info_report(std::string& into, const std::string& name,
                 const std::vector<std::uint8_t>& bytes, const scene_data& s,
                 const std::vector<finding>& findings, const texture_colours& colours)
{
    report_text out(into);
    out << name << ": " << num(bytes.size()) << " bytes\n";
    char mark[8];
    // Through uint16_t first: a negative conf such as -1 would otherwise widen to 0xffffffff, too
    // long for mark, where 0xffff and its terminator take 7 of the 8 bytes.
    std::snprintf(mark, sizeof mark, "0x%04x", unsigned(std::uint16_t(s.conf)));
    out << "header: conf " << mark << " flags " << s.flags << " versao " << s.versao
        << " texttype " << s.texttype << "\n"
        << "        tex_start " << s.tex_start << " obj_start " << s.obj_start << " lvl_start "
        << s.lvl_start << "\n"
        << "        texts " << s.texts << " objs " << s.objs << " levels " << s.levels
        << " players " << s.players << "\n";
    out << "level: \"" << name_of(s) << "\" objs " << s.level_objs << " flags " << s.level_flags
        << " lights " << s.lights << "\n"
        << "       inipos (" << s.inipos.x << ", " << s.inipos.y << ", " << s.inipos.z
        << ") inidir (" << s.inidir[0] << ", " << s.inidir[1] << ", " << s.inidir[2] << ")\n";

    out << "palette (red green blue, 0..63; eight entries a line):\n";
    for (int i = 0; i < 256; i += 8) {
        // With every value at three digits a line takes 5 for the index, 1 for the colon and 8 *
        // 13 for the entries: 110 of the 128.
        char line[128];
        // The gap shrinks by one when the index reaches three digits, so that the colon stays in
        // the same column: three spaces and 96, or two and 104.
        char* at = put_2d(line, i, i < 100 ? "   " : "  ");
        *at++ = ':';
        for (int j = i; j < i + 8; j++) {
            const rgb& c = s.paleta[std::size_t(j)];
            at = put_2d(at, c.r, "  ");
            at = put_2d(at, c.g, " ");
            at = put_2d(at, c.b, " ");
        }
        out << std::string_view(line, std::size_t(at - line)) << "\n";
    }

    out << "textures (lowest..highest index, colours used):\n";
    for (int k = 0; k < tex_count; k++) {
        const colours_used& used = colours[std::size_t(k)];
        out << "  " << k + 1 << ": " << used.lowest << ".." << used.highest << ", "
            << used.count << " colours\n";
    }

    out << "object: verts " << s.verts << " faces " << s.faces << " flags " << s.object_flags
        << " max_raio " << s.max_raio << " mid_raio " << s.mid_raio << "\n";
    out << "faces (p1 p2 p3 | texel coordinates | txn):\n";
    for (int k = 0; k < face_count; k++) {
        const face& f = s.face_list[std::size_t(k)];
        row r;
        r << (k + 1 < 10 ? "   " : "  ") << k + 1 << ": " << f.p1 << " " << f.p2 << " " << f.p3
          << " | (" << f.tx1 << "," << f.ty1 << ") (" << f.tx2 << "," << f.ty2 << ") ("
          << f.tx3 << "," << f.ty3 << ") | " << f.txn;
        // These three are left out while all are zero, which keeps the usual line short; one that
        // is not zero brings out all three.
        if (f.cor || f.midz || f.culled)
            r << "  cor " << f.cor << " midz " << f.midz << " culled " << f.culled;
        out << (r << "\n").line();
    }
    out << "vertices (x y z):\n";
    for (int k = 0; k < vertex_count; k++) {
        const vertex& v = s.vertex_list[std::size_t(k)];
        out << "  " << k + 1 << ": " << v.x << " " << v.y << " " << v.z << "\n";
    }

    for (const finding& f : findings) {
        out << (f.harmless ? "note: " : "warning: ") << f.where;
        // The finding about the mark has "conf" as both place and field, and this keeps it from
        // reading "conf conf". Findings with no field show the place alone.
        if (!f.field.empty() && f.field != f.where)
            out << " " << f.field;
        out << ": " << f.message << "\n";
    }
    out << (shows_as_intended(findings)
                ? "The demonstration shows this scene as intended.\n"
                : "The demonstration would not show this scene as intended.\n");
}

// Holds what the text report holds, plus every face's cor, midz and culled even when zero.
// Separators are written ahead of each entry but the first, because JSON allows no comma after the
// last.
void info_report_json(std::string& into, const std::string& name,
                      const std::vector<std::uint8_t>& bytes, const scene_data& s,
                      const std::vector<finding>& findings, const texture_colours& colours)
{
    report_text out(into);
    out << "{\n  \"file\": " << json_string(name) << ",\n  \"size\": " << bytes.size()
        << ",\n  \"ok\": " << (shows_as_intended(findings) ? "true" : "false") << ",\n";
    // JSON has no hexadecimal numbers, so the mark 0x2666 appears as 9830; the cast keeps a conf
    // with its top bit set from showing as negative.
    out << "  \"header\": {\"conf\": " << std::uint16_t(s.conf) << ", \"flags\": " << s.flags
        << ", \"versao\": " << s.versao << ", \"texttype\": " << s.texttype
        << ", \"tex_start\": " << s.tex_start << ", \"obj_start\": " << s.obj_start
        << ", \"lvl_start\": " << s.lvl_start << ", \"texts\": " << s.texts
        << ", \"objs\": " << s.objs << ", \"levels\": " << s.levels
        << ", \"players\": " << s.players << "},\n";
    out << "  \"level\": {\"nome\": " << json_string(name_of(s))
        << ", \"objs\": " << s.level_objs << ", \"flags\": " << s.level_flags
        << ", \"lights\": " << s.lights << ", \"inipos\": [" << json_float(s.inipos.x) << ", "
        << json_float(s.inipos.y) << ", " << json_float(s.inipos.z) << "], \"inidir\": ["
        << s.inidir[0] << ", " << s.inidir[1] << ", " << s.inidir[2] << "],\n    \"paleta\": [";
    for (int i = 0; i < 256; i += 8) {
        row r;
        for (int j = i; j < i + 8; j++) {
            const rgb& c = s.paleta[std::size_t(j)];
            // Nothing goes before entry 0, a comma and a new line before 8, 16 and so on, and a
            // plain comma before the others. The test on j as a whole must come first, as 0 is
            // also a multiple of 8.
            r << (j ? (j % 8 ? ", " : ",\n      ") : "") << "[" << c.r << ", " << c.g << ", "
              << c.b << "]";
        }
        out << r.line();
    }
    out << "]},\n";
    out << "  \"textures\": [";
    for (int k = 0; k < tex_count; k++) {
        const colours_used& used = colours[std::size_t(k)];
        out << (k ? ", " : "") << "{\"number\": " << k + 1 << ", \"lowest\": " << used.lowest
            << ", \"highest\": " << used.highest << ", \"colours\": " << used.count << "}";
    }
    out << "],\n";
    out << "  \"object\": {\"verts\": " << s.verts << ", \"faces\": " << s.faces
        << ", \"flags\": " << s.object_flags << ", \"max_raio\": " << json_float(s.max_raio)
        << ", \"mid_raio\": " << json_float(s.mid_raio) << "},\n";
    out << "  \"faces\": [";
    for (int k = 0; k < face_count; k++) {
        const face& f = s.face_list[std::size_t(k)];
        // The longest row of the report: with every 16-bit field at -32768 and a two-digit number
        // it takes 216 of the 512 characters. A field added here adds to that.
        row r;
        r << (k ? ",\n    " : "\n    ") << "{\"number\": " << k + 1 << ", \"cor\": " << f.cor
          << ", \"p1\": " << f.p1 << ", \"p2\": " << f.p2 << ", \"p3\": " << f.p3
          << ", \"tx1\": " << f.tx1 << ", \"ty1\": " << f.ty1 << ", \"tx2\": " << f.tx2
          << ", \"ty2\": " << f.ty2 << ", \"tx3\": " << f.tx3 << ", \"ty3\": " << f.ty3
          << ", \"txn\": " << f.txn << ", \"midz\": " << f.midz << ", \"culled\": " << f.culled
          << "}";
        out << r.line();
    }
    out << "],\n  \"vertices\": [";
    for (int k = 0; k < vertex_count; k++) {
        const vertex& v = s.vertex_list[std::size_t(k)];
        out << (k ? ",\n    " : "\n    ") << "{\"number\": " << k + 1
            << ", \"x\": " << json_float(v.x) << ", \"y\": " << json_float(v.y)
            << ", \"z\": " << json_float(v.z) << "}";
    }
    out << "],\n  \"warnings\": [";
    for (std::size_t i = 0; i < findings.size(); i++) {
        const finding& f = findings[i];
        // Harmless findings are listed under "warnings" too, so a reader has to look at "harmless"
        // to tell them apart. With no findings the loop writes nothing and the list closes as [].
        out << (i ? ",\n    " : "\n    ") << "{\"where\": " << json_string(f.where)
            << ", \"field\": " << json_string(f.field)
            << ", \"message\": " << json_string(f.message)
            << ", \"harmless\": " << (f.harmless ? "true" : "false") << "}";
    }
    out << "]\n}\n";
}

// Builds the whole report in a string and hands it to the stream in one write. The colours are
// worked out here; a caller that already has them can use info_report directly.
void print_info(const std::string& name, const std::vector<std::uint8_t>& bytes,
                const scene_data& s, const std::vector<finding>& findings, std::ostream& out)
{
    std::string text;
    info_report(text, name, bytes, s, findings, colours_of(s));
    out << text;
}

void print_info_json(const std::string& name, const std::vector<std::uint8_t>& bytes,
                     const scene_data& s, const std::vector<finding>& findings,
                     std::ostream& out)
{
    std::string text;
    info_report_json(text, name, bytes, s, findings, colours_of(s));
    out << text;
}

}  // namespace y3d::scene
