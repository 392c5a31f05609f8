// scene.cpp -- loadscene: the report of teste.y3d and its records, read field by field
#include "app/scene.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/notice.h"
#include "raster/buffers.h"

namespace {

// A little-endian reader over bytes already read from the file.
struct field_reader {
    const uint8_t* p;

    uint8_t byte() { return *p++; }
    // Low byte first: 66 26 gives 0x2666. The value is built unsigned and then cast, so FF FF
    // comes out as -1.
    int16_t int16()
    {
        auto v = uint16_t(p[0] | p[1] << 8);
        p += 2;
        return int16_t(v);
    }
    float float32()
    {
        // Each byte is widened before its shift; p[3] << 24 in a plain int would reach the sign
        // bit for bytes from 80h up.
        uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                        uint32_t(p[3]) << 24;
        p += 4;
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    void bytes(void* out, size_t n)
    {
        std::memcpy(out, p, n);
        p += n;
    }
};

// The reader comes by value, so the caller's position does not move; the other record readers take
// a reference and leave it at the next record.
void read_header(field_reader r, Y3D_Header& h)
{
    h.conf = r.int16();
    h.flags = r.int16();
    h.versao = r.int16();
    h.texttype = r.int16();
    h.tex_start = r.int16();
    h.obj_start = r.int16();
    h.lvl_start = r.int16();
    h.texts = r.int16();
    h.objs = r.int16();
    h.levels = r.int16();
    h.players = r.int16();
}

void read_vertex(field_reader& r, vertice_3d& v)
{
    v.x = r.float32();
    v.y = r.float32();
    v.z = r.float32();
    v.rx = r.float32();
    v.ry = r.float32();
    v.rz = r.float32();
    v.px = r.int16();
    v.py = r.int16();
}

// The reads must follow the file's order and add up to level_header_size: 33 + 768 + 6 + 28 + 6 =
// 841. One field too many or too few would shift the object, faces and vertices behind it.
void read_level(field_reader& r, Ylevel_Header& l)
{
    r.bytes(l.nome, sizeof l.nome);
    r.bytes(l.paleta, sizeof l.paleta);
    l.objs = r.int16();
    l.flags = r.int16();
    l.lights = r.int16();
    read_vertex(r, l.inipos);
    l.inidir.x = r.int16();
    l.inidir.y = r.int16();
    l.inidir.z = r.int16();
}

void read_object(field_reader& r, Yobject_Header& o)
{
    o.verts = r.int16();
    o.faces = r.int16();
    o.flags = r.int16();
    o.max_raio = r.float32();
    o.mid_raio = r.float32();
}

void read_face(field_reader& r, Yface_H& f)
{
    f.cor = r.int16();
    f.p1 = r.int16();
    f.p2 = r.int16();
    f.p3 = r.int16();
    f.tx1 = r.int16();
    f.ty1 = r.int16();
    f.tx2 = r.int16();
    f.ty2 = r.int16();
    f.tx3 = r.int16();
    f.ty3 = r.int16();
    f.txn = r.int16();
    f.midz = r.int16();
    f.culled = r.int16();
}

}  // namespace

// Reads in two steps: the 22-byte header, whose mark is checked, then the rest. Once the file
// opens, y3d is filled even if the call then fails; textable and the other records are written
// only after the full length has arrived.
int loadscene(Y3D_Header& y3d, Ylevel_Header& lvl, Yobject_Header& obj,
              Yface_H (&face)[face_count + 1], Yvertex_H (&vertex)[vertex_count + 1])
{
    // Everything that is read, in file order; what the file does not hold stays 0.
    static uint8_t file[scene_file_size];
    // The buffer is static and would otherwise still hold the bytes of an earlier call when a
    // short file is parsed.
    std::memset(file, 0, sizeof file);

    printf("Lendo dados de teste.y3d:\n");
    FILE* f = fopen("teste.y3d", "rb");
    if (!f) {
        file_notice("teste.y3d", ": %s", file_error_reason(errno).c_str());
        printf("N\xC6o foi poss\xA1vel abrir o arquivo teste.y3d.\n");  // Não foi possível
        return 1;
    }
    size_t got = fread(file, 1, y3d_header_size, f);
    // Saved at once, since the printf calls below may change errno.
    int read_error = ferror(f) ? errno : 0;
    read_header({file}, y3d);
    printf("Conf: ");
    if (y3d.conf != 0x2666) {
        if (read_error)
            file_notice("teste.y3d", ": %s", file_error_reason(read_error).c_str());
        else if (got < 2)
            file_notice("teste.y3d", ": %zu bytes, a scene file has 25,989", got);
        else
            file_notice("teste.y3d", " is not a scene file: it starts with %02X %02X, a scene "
                        "file with 66 26", file[0], file[1]);
        printf("Erro.");
        fclose(f);
        return 1;
    }
    printf("OK.");
    printf("  Vers\xC6o: %d\n", y3d.versao);  // Versão
    printf("Texturas: %d  Objetos: %d  Levels: %d  Jogadores: %d\n", y3d.texts, y3d.objs,
           y3d.levels, y3d.players);
    // A header cut short skips this read, so got stays below 22 and the length check below reports
    // it.
    if (got == size_t(y3d_header_size))
        got += fread(file + y3d_header_size, 1, scene_file_size - y3d_header_size, f);
    read_error = ferror(f) ? errno : 0;
    fclose(f);
    // A short file would leave the faces and vertices half filled.
    if (got < size_t(scene_file_size)) {
        if (read_error)
            file_notice("teste.y3d", ": %s", file_error_reason(read_error).c_str());
        else
            file_notice("teste.y3d", ": %zu bytes, a scene file has 25,989", got);
        printf("O arquivo teste.y3d est\xA0 incompleto.\n");  // está
        return 1;
    }

    // A fresh reader, set just past the header; from here each call starts where the one before it
    // stopped.
    field_reader r{file + y3d_header_size};
    r.bytes(textable, sizeof textable);
    read_level(r, lvl);
    read_object(r, obj);
    for (int k = 1; k <= face_count; k++)
        read_face(r, face[k]);
    for (int k = 1; k <= vertex_count; k++)
        read_vertex(r, vertex[k]);
    return 0;
}
