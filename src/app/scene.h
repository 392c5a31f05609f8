// scene.h -- the records of the scene file teste.y3d and its loader
//
// In the file every record is packed and little-endian; in memory the records carry the
// same fields with the same types, and the loader reads them field by field.
#pragma once

#include <cstdint>

struct Y3D_Header {
    int16_t conf;  // file mark, 0x2666
    int16_t flags;
    int16_t versao;
    int16_t texttype;
    int16_t tex_start, obj_start, lvl_start;
    int16_t texts, objs, levels, players;
};

struct vertice_3d {
    float x, y, z;
    float rx, ry, rz;  // rotated and moved into the eye's frame
    int16_t px, py;    // projected into the viewport
};
using Yvertex_H = vertice_3d;

struct dir {
    int16_t x, y, z;
};

struct Ylevel_Header {
    char nome[33];
    uint8_t paleta[256][3];  // red, green, blue, 0..63
    int16_t objs;
    int16_t flags;
    int16_t lights;
    vertice_3d inipos;
    dir inidir;
};

struct Yobject_Header {
    int16_t verts, faces, flags;
    float max_raio, mid_raio;
};

struct Yface_H {
    int16_t cor;
    int16_t p1, p2, p3;  // vertex numbers 1..8, in the face's corner order
    int16_t tx1, ty1, tx2, ty2, tx3, ty3;
    int16_t txn;   // texture number 1..6
    int16_t midz;  // sort key, rewritten every frame
    int16_t culled;
};

constexpr int face_count = 12;
constexpr int vertex_count = 8;

// Sizes of the records in the file, and the length of everything that is read.
constexpr long y3d_header_size = 22;
constexpr long level_header_size = 841;
constexpr long object_header_size = 14;
constexpr long face_record_size = 26;
constexpr long vertex_record_size = 28;
constexpr long scene_file_size = y3d_header_size + 24576 + level_header_size +
                                 object_header_size + face_count * face_record_size +
                                 vertex_count * vertex_record_size;
static_assert(scene_file_size == 25989);

// Reads "teste.y3d" from the current directory into the records and `textable`, printing
// the header's report. Faces and vertices are numbered from 1: entry 0 is never used.
// 0 on success; 1 for a wrong mark, a file that will not open or one that ends early.
int loadscene(Y3D_Header& y3d, Ylevel_Header& lvl, Yobject_Header& obj,
              Yface_H (&face)[face_count + 1], Yvertex_H (&vertex)[vertex_count + 1]);
