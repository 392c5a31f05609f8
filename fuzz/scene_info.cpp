// scene_info.cpp -- fuzz target: y3d-scene info on the bytes
//
// Checks: info never passes a file that the demonstration's own loader refuses, and warns of
// what it refuses; its plain and JSON reports give the same verdict and the same findings;
// the command line gives the same reports again (and answers with a summary or one line).
//
// The reports are made from one reading of the bytes, as the command makes each of them: the
// reading and the checks are most of the time, and the two forms differ only in how they
// write what those found.
#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>
#include <string_view>

#include "fuzz.h"
#include "loaded_scene.h"
#include "scene_cli.h"
#include "scene_file.h"
#include "scene_info.h"

namespace {

// By hand, not with find, rfind or ==: libFuzzer looks into each memcmp, which find makes at
// every quote of the JSON and rfind at every byte; that took a third of the run.
FUZZ_UNTRACED bool starts_with(const char* p, std::string_view what)
{
    const char* w = what.data();
    for (std::size_t i = 0, n = what.size(); i < n; i++)
        if (p[i] != w[i])
            return false;
    return true;
}

// How often `what` and `also` occur in text, in one pass: each is looked for at the places
// of a character that is rare in the reports, a line's end or an object's, which both hold
// (`also` is empty when one text is wanted).
FUZZ_UNTRACED std::array<std::size_t, 2> occurrences(std::string_view text, std::string_view what,
                                                     std::string_view also)
{
    // plain arrays: std::array's operator[] is a call, traced, in the fuzz build
    std::size_t n[2] = {0, 0};
    if (what.empty())
        return {0, 0};
    const std::size_t rare = what.find_first_of("\n}");
    const char c = what[rare == what.npos ? 0 : rare];
    const std::size_t at[2] = {what.find(c), also.find(c)};
    const std::string_view texts[2] = {what, also};
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* p = begin; p < end; p++) {
        p = static_cast<const char*>(std::memchr(p, c, std::size_t(end - p)));
        if (!p)
            break;
        for (int i = 0; i < 2; i++)
            if (at[i] != what.npos && std::size_t(p - begin) >= at[i] &&
                std::size_t(end - p) >= texts[i].size() - at[i])
                n[i] += starts_with(p - at[i], texts[i]);
    }
    return {n[0], n[1]};
}

FUZZ_UNTRACED std::size_t occurrences(std::string_view text, std::string_view what)
{
    return occurrences(text, what, {})[0];
}

FUZZ_UNTRACED bool same(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && starts_with(a.data(), b);
}

// The search of rotations' answers, kept for each vertex of the inputs before: most
// mutations leave those 224 bytes of the 26 KB as they were, and most of the rest change
// one vertex, not eight (seven of eight vertices were known at nine misses in ten of a
// table of whole objects). An object's first escape is the earliest of its vertices', so
// only new vertices are searched, and only before the earliest escape known. The command
// line's run (one input in four) takes the whole object's search, by the other route
// (searched_once, below), and must agree. A fixed
// table, not a map: libFuzzer runs an input again under the leak checker when it leaves
// more allocations than it frees.
struct kept_vertex {
    float of[3];  // x, y, z: the search reads no other field
    bool used = false;
    std::optional<y3d::scene::rotation> first;  // its first escape,
    y3d::scene::rotation searched_before{};     // or none before this
};

// The place of a vertex in the table: a hash of its coordinates' bits, one vertex a place.
FUZZ_UNTRACED std::size_t place_of(const float (&xyz)[3], std::size_t size)
{
    uint32_t w[3];
    std::memcpy(w, xyz, sizeof w);
    uint64_t h = (uint64_t(w[0]) * 0x9e3779b97f4a7c15u) ^ (uint64_t(w[1]) * 0xc2b2ae3d27d4eb4fu) ^
                 (uint64_t(w[2]) * 0x165667b19e3779f9u);
    return std::size_t((h ^ (h >> 29)) % size);
}

// x, y and z of each vertex: the search reads no other field.
void coordinates_of(const std::array<y3d::scene::vertex, vertex_count>& vertices,
                    float (&xyz)[vertex_count][3])
{
    for (int k = 0; k < vertex_count; k++) {
        const y3d::scene::vertex& v = vertices[std::size_t(k)];
        xyz[k][0] = v.x;
        xyz[k][1] = v.y;
        xyz[k][2] = v.z;
    }
}

FUZZ_UNTRACED bool before(const y3d::scene::rotation& a, const y3d::scene::rotation& b)
{
    return a[0] != b[0] ? a[0] < b[0] : a[1] != b[1] ? a[1] < b[1] : a[2] < b[2];
}

std::optional<y3d::scene::view_escape>
kept_escape(const std::array<y3d::scene::vertex, vertex_count>& vertices)
{
    using namespace y3d::scene;
    constexpr std::size_t size = 4096;  // the vertices of a few hundred corpus inputs
    static kept_vertex table[size];
    kept_vertex* kept[vertex_count];
    rotation earliest = after_every_rotation;
    float xyz[vertex_count][3];
    coordinates_of(vertices, xyz);
    for (int k = 0; k < vertex_count; k++) {
        kept_vertex& e = table[place_of(xyz[k], size)];
        const bool known =
            e.used && same({reinterpret_cast<const char*>(e.of), sizeof e.of},
                           {reinterpret_cast<const char*>(xyz[k]), sizeof xyz[k]});
        kept[k] = known ? &e : nullptr;
        if (known && e.first && before(*e.first, earliest))
            earliest = *e.first;
    }
    for (int k = 0; k < vertex_count; k++) {
        const kept_vertex* e = kept[k];
        if (e && (e->first || !before(e->searched_before, earliest)))
            continue;  // its first escape is counted, or none comes before the earliest
        kept_vertex& n = table[place_of(xyz[k], size)];
        std::memcpy(n.of, xyz[k], sizeof n.of);
        n.used = true;
        n.first = vertex_leaves_block(vertices[std::size_t(k)], earliest);
        n.searched_before = earliest;
        if (n.first)
            earliest = *n.first;
    }
    const auto escape = escape_at(vertices, earliest);
    FUZZ_CHECK(escape.has_value() || earliest == after_every_rotation,
               "no vertex is outside at the earliest escape %d %d %d", earliest[0], earliest[1],
               earliest[2]);
    return escape;
}

// Whether two textures hold the same texels: eight bytes a step, with no early end, so that
// it vectorises.
FUZZ_UNTRACED bool same_texture(const y3d::scene::texture& a, const y3d::scene::texture& b)
{
    uint64_t differ = 0;
    for (std::size_t i = 0; i < a.size(); i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        differ |= x ^ y;
    }
    return differ == 0;
}

// The colours of each texture, kept from the input before: most mutations leave its 16 KB
// of texels alone, and counting them was a sixteenth of a run. The command line's run (one
// input in four) counts afresh, and its report must agree.
y3d::scene::texture_colours kept_colours(const y3d::scene::scene_data& s)
{
    using y3d::scene::tex_count;
    static y3d::scene::texture texels[tex_count];
    static y3d::scene::texture_colours colours;
    static bool kept[tex_count] = {};
    for (std::size_t k = 0; k < tex_count; k++)
        if (!kept[k] || !same_texture(texels[k], s.textures[k])) {
            texels[k] = s.textures[k];
            colours[k] = y3d::scene::colours_of(s.textures[k]);
            kept[k] = true;
        }
    return colours;
}

// The command line's own search of the whole object, made afresh once for each object (its
// vertices' coordinates) and then given again: the command's run checks the kept answers of
// the vertices against it on every fourth input, and most of those hold an object searched
// before (the same search of an object at the edge of the block, again and again, was a
// tenth of a run).
struct searched_object {
    float of[vertex_count][3];
    bool used = false;
    std::optional<y3d::scene::view_escape> answer;
};

std::optional<y3d::scene::view_escape>
searched_once(const std::array<y3d::scene::vertex, vertex_count>& vertices)
{
    constexpr std::size_t size = 1024;
    static searched_object table[size];
    float xyz[vertex_count][3];
    coordinates_of(vertices, xyz);
    std::size_t place = 0;
    for (int k = 0; k < vertex_count; k++) {
        place = place * 31 + place_of(xyz[k], size);
    }
    searched_object& o = table[place % size];
    if (o.used && same({reinterpret_cast<const char*>(o.of), sizeof o.of},
                       {reinterpret_cast<const char*>(xyz), sizeof xyz}))
        return o.answer;
    std::memcpy(o.of, xyz, sizeof o.of);
    o.used = true;
    o.answer = y3d::scene::leaves_block(vertices);
    return o.answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace y3d::scene;
    fuzz_enter_scratch_dir();
    fuzz_write_file("teste.y3d", data, size);

    static std::vector<uint8_t> bytes;
    bytes.assign(data, data + size);
    const scene_data s = decode_scene(bytes);
    const std::vector<finding> findings = check_scene(bytes, s, kept_escape);
    const int status = shows_as_intended(findings) ? 0 : 1;
    const texture_colours colours = kept_colours(s);
    // kept from input to input, as their pages are
    static std::string text, json;
    info_report(text, "teste.y3d", bytes, s, findings, colours);
    info_report_json(json, "teste.y3d", bytes, s, findings, colours);

    const std::string_view verdict =
        status == 0 ? "\nThe demonstration shows this scene as intended.\n"
                    : "\nThe demonstration would not show this scene as intended.\n";
    FUZZ_CHECK(text.size() > verdict.size() &&
                   occurrences(std::string_view(text).substr(text.size() - verdict.size()),
                               verdict) == 1,
               "the summary's last line is not its verdict (status %d)", status);
    FUZZ_CHECK(
        occurrences(json, status == 0 ? "\n  \"ok\": true,\n" : "\n  \"ok\": false,\n") == 1,
        "--json gives another verdict than status %d", status);
    // every finding in both, as a warning or a note alike; a level name may hold any bytes,
    // but no quote, which comes before and after it
    const std::string_view name(s.nome.data(), strnlen(s.nome.data(), s.nome.size()));
    const std::size_t harmless = std::size_t(std::count_if(
        findings.begin(), findings.end(), [](const finding& f) { return f.harmless; }));
    const auto lines = occurrences(text, "\nwarning: ", "\nnote: "),
               in_name = occurrences(name, "\nwarning: ", "\nnote: ");
    const std::size_t warnings = lines[0] - in_name[0], notes = lines[1] - in_name[1];
    FUZZ_CHECK(warnings == findings.size() - harmless && notes == harmless,
               "the summary has %zu warnings and %zu notes of %zu findings", warnings, notes,
               findings.size());
    const auto objects = occurrences(json, "\"harmless\": false}", "\"harmless\": true}");
    FUZZ_CHECK(warnings == objects[0] && notes == objects[1],
               "the summary has %zu warnings and %zu notes, --json otherwise", warnings, notes);

    static loaded_scene scene;
    scene.load();
    int loaded = scene.result;
    // Passed by info: the demonstration shows it as intended, so its loader takes it.
    if (status == 0)
        FUZZ_CHECK(loaded == 0, "info passes a file that the loader refuses: %s",
                   scene.report.c_str());
    // Refused by the loader: info must warn.
    if (loaded != 0)
        FUZZ_CHECK(status == 1, "info passes a file that the loader refuses");

    // The command itself, from the file: the same report a second time. One form an input
    // (JSON for half of them), both in a replay; its search of the rotations is the whole
    // object's, made afresh for each object (searched_once).
    if (fuzz_thorough(data, size, 4)) {
        const bool json_form = fuzz_thorough(data, size, 8);
        for (bool as_json : {false, true}) {
            if (!fuzz_replaying && as_json != json_form)
                continue;
            std::ostringstream again, err;
            std::vector<std::string> args = {"info", "teste.y3d"};
            if (as_json)
                args.insert(args.begin() + 1, "--json");
            const int status_again = run_cli(args, again, err, searched_once);
            const std::string e = err.str();
            FUZZ_CHECK(e.empty() || (std::count(e.begin(), e.end(), '\n') == 1 &&
                                     e.rfind("y3d-scene: ", 0) == 0),
                       "one line: '%s'", e.c_str());
            FUZZ_CHECK(status_again == status && same(again.str(), as_json ? json : text),
                       "the command's %s report differs: status %d, %d",
                       as_json ? "JSON" : "plain", status_again, status);
        }
    }
    return 0;
}
