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

FUZZ_UNTRACED std::size_t occurrences(std::string_view text, std::string_view what)
{
    if (what.empty() || text.size() < what.size())
        return 0;
    // looked for by a character that is rare in the reports: a line's end or an object's
    const std::size_t rare = what.find_first_of("\n}");
    const std::size_t anchor = rare == what.npos ? 0 : rare;
    std::size_t n = 0;
    const char* last = text.data() + (text.size() - what.size()) + anchor;
    for (const char* p = text.data() + anchor; p <= last; p++) {
        p = static_cast<const char*>(std::memchr(p, what[anchor], std::size_t(last - p) + 1));
        if (!p)
            break;
        n += starts_with(p - anchor, what);
    }
    return n;
}

FUZZ_UNTRACED bool same(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && starts_with(a.data(), b);
}

// leaves_block's answers, kept for the vertices of the inputs before: most mutations leave
// those 224 bytes of the 26 KB as they were, and the search of rotations was a third of a
// run. The command line's run (one input in four) searches afresh and must agree. A fixed
// table, not a map: libFuzzer runs an input again under the leak checker when it leaves
// more allocations than it frees.
struct kept_answer {
    std::array<y3d::scene::vertex, vertex_count> of;
    std::optional<y3d::scene::view_escape> answer;
};

FUZZ_UNTRACED const kept_answer*
find_kept(const kept_answer* table, std::size_t count,
          const std::array<y3d::scene::vertex, vertex_count>& v)
{
    const char* key = reinterpret_cast<const char*>(&v);
    for (std::size_t i = 0; i < count; i++)
        if (same({reinterpret_cast<const char*>(&table[i].of), sizeof v}, {key, sizeof v}))
            return &table[i];
    return nullptr;
}

std::optional<y3d::scene::view_escape>
kept_escape(const std::array<y3d::scene::vertex, vertex_count>& vertices)
{
    constexpr std::size_t size = 256;  // the vertices of a few hundred corpus inputs
    static kept_answer table[size];
    static std::size_t count = 0, next = 0;
    if (const kept_answer* k = find_kept(table, count, vertices))
        return k->answer;
    kept_answer& k = table[next];
    k = {vertices, y3d::scene::leaves_block(vertices)};
    next = (next + 1) % size;
    count = std::max(count, next == 0 ? size : next);
    return k.answer;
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
    std::ostringstream text_out, json_out;
    print_info("teste.y3d", bytes, s, findings, text_out);
    print_info_json("teste.y3d", bytes, s, findings, json_out);
    const std::string text = text_out.str(), json = json_out.str();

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
    const std::size_t warnings = occurrences(text, "\nwarning: ") -
                                 occurrences(name, "\nwarning: "),
                      notes = occurrences(text, "\nnote: ") - occurrences(name, "\nnote: ");
    FUZZ_CHECK(warnings == findings.size() - harmless && notes == harmless,
               "the summary has %zu warnings and %zu notes of %zu findings", warnings, notes,
               findings.size());
    FUZZ_CHECK(warnings == occurrences(json, "\"harmless\": false}") &&
                   notes == occurrences(json, "\"harmless\": true}"),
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
    // (JSON for half of them), both in a replay: each run searches the rotations afresh.
    if (fuzz_thorough(data, size, 4)) {
        const bool json_form = fuzz_thorough(data, size, 8);
        for (bool as_json : {false, true}) {
            if (!fuzz_replaying && as_json != json_form)
                continue;
            std::ostringstream again, err;
            std::vector<std::string> args = {"info", "teste.y3d"};
            if (as_json)
                args.insert(args.begin() + 1, "--json");
            const int status_again = run_cli(args, again, err);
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
