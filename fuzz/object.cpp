// object.cpp -- fuzz target: the scene builder's object parser (y3d-scene build --object)
//
// Checks: a text that parses, written out by format_object, parses to the same object, and
// that text is written out the same again; a text that does not parse names a line of it.
#include <algorithm>

#include "fuzz.h"
#include "object_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace ys = y3d::scene;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ys::scene_object obj;
    ys::object_error err;
    if (!ys::parse_object(text, obj, err)) {
        long lines = std::count(text.begin(), text.end(), '\n') + 1;
        FUZZ_CHECK(err.line >= 0 && err.line <= lines && !err.message.empty(),
                   "line %d of %ld: %s", err.line, lines, err.message.c_str());
        return 0;
    }
    std::string written = ys::format_object(obj);
    ys::scene_object back;
    FUZZ_CHECK(ys::parse_object(written, back, err), "written out, it does not parse: %d: %s",
               err.line, err.message.c_str());
    // bit for bit: a coordinate may be one that equals nothing, not even itself
    FUZZ_CHECK(back.name == obj.name && back.faces == obj.faces &&
                   std::memcmp(&back.vertices, &obj.vertices, sizeof obj.vertices) == 0,
               "written out, it parses to another object");
    FUZZ_CHECK(ys::format_object(back) == written, "written out twice, it differs");
    return 0;
}
