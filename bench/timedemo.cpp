// timedemo.cpp -- the frame loop for N frames on a scene, with frames per second printed
//
// Usage: y3d-timedemo [FRAMES [DIR]]   (defaults: 2000 frames, the build's assets folder)
// The loop runs as the demonstration runs it, against the stand-in PC with no back end:
// present, restore, one poll, transform, sort, draw. Keys: none until the last frame's Esc.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/frameloop.h"
#include "app/scene.h"
#include "display/bmp.h"
#include "display/dgroup.h"
#include "display/video.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/pc.h"

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::atol(argv[1]) : 2000;
    const std::string dir = argc > 2 ? argv[2] : Y3D_ASSETS;
    if (frames < 1 || chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "usage: y3d-timedemo [FRAMES [DIR]] (DIR holds teste.y3d, fundo.bmp)\n");
        return 2;
    }

    pc_reset();
    Y3D_Header y3d;
    Ylevel_Header& lvl = dos_near<Ylevel_Header>(dgroup_level_header);
    Yobject_Header obj;
    static Yface_H face[face_count + 1];
    static Yvertex_H vertex[vertex_count + 1];

    // the loader's report is not what is measured
    FILE* host_stdout = stdout;
    stdout = std::fopen("/dev/null", "w");
    int rejected = loadscene(y3d, lvl, obj, face, vertex);
    setmode(19);
    setVGApalette(&lvl.paleta[0][0]);
    loadbmp("fundo.bmp");
    std::fclose(stdout);
    stdout = host_stdout;
    if (rejected) {
        std::fprintf(stderr, "y3d-timedemo: %s/teste.y3d was rejected\n", dir.c_str());
        return 1;
    }

    // frames - 1 polls find nothing; the next finds Esc and that frame is the last
    keyboard_use_script({key_step{-1, int(frames - 1)}, key_step{27, 0}});
    auto start = std::chrono::steady_clock::now();
    y3d::frameloop(face, vertex);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("%ld frames in %.3f s: %.1f frames per second (%.1f us a frame)\n", frames,
                seconds, double(frames) / seconds, seconds * 1e6 / double(frames));
    return 0;
}
