// loaded_scene.h -- the records that loadscene fills from teste.y3d in the current folder,
// with its result and the report it printed
#pragma once

#include "app/scene.h"
#include "fuzz.h"

struct loaded_scene {
    Y3D_Header y3d;
    Ylevel_Header lvl;
    Yobject_Header obj;
    Yface_H face[face_count + 1];
    Yvertex_H vertex[vertex_count + 1];
    int result;
    std::string report;

    void load()
    {
        fuzz_capture capture;
        capture.begin();
        result = loadscene(y3d, lvl, obj, face, vertex);
        capture.end();
        report = capture.out;
    }
};
