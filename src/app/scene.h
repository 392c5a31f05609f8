// scene.h -- the records of the scene file teste.y3d and its loader
//
// In the file every record is packed and little-endian; in memory the records carry the
// same fields with the same types, and the loader reads them field by field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render3d/object.h"

struct Y3D_Header {
    int16_t conf;  // file mark, 0x2666
    int16_t flags;
    int16_t versao;
    int16_t texttype;
    int16_t tex_start, obj_start, lvl_start;
    int16_t texts, objs, levels, players;
};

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

// Sizes of the records in the file, where they start, and the length of everything that is
// read. The scene tool and the tests take the layout from here.
constexpr size_t y3d_header_size = 22;
constexpr size_t texture_block_size = 6 * 64 * 64;
constexpr size_t level_header_size = 841;
constexpr size_t object_header_size = 14;
constexpr size_t face_record_size = 26;
constexpr size_t vertex_record_size = 28;

constexpr size_t textures_offset = y3d_header_size;
constexpr size_t level_offset = textures_offset + texture_block_size;
constexpr size_t object_offset = level_offset + level_header_size;
constexpr size_t faces_offset = object_offset + object_header_size;
constexpr size_t vertices_offset = faces_offset + face_count * face_record_size;
constexpr size_t scene_file_size = vertices_offset + vertex_count * vertex_record_size;
static_assert(scene_file_size == 25989);

// Fields inside the level header that the tools and tests reach.
constexpr size_t level_paleta_offset = 33;   // 256 × red, green, blue
constexpr size_t level_inipos_offset = 807;  // a vertice_3d record
constexpr size_t level_inidir_offset = 835;

constexpr int16_t scene_mark = 0x2666;

// Reads "teste.y3d" from the current directory into the records and `textable`, printing
// the header's report. Faces and vertices are numbered from 1: entry 0 is never used.
// 0 on success; 1 for a wrong mark, a file that will not open or one that ends early.
int loadscene(Y3D_Header& y3d, Ylevel_Header& lvl, Yobject_Header& obj,
              Yface_H (&face)[face_count + 1], Yvertex_H (&vertex)[vertex_count + 1]);
