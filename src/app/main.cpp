// main.cpp -- the demonstration's stages: scene, prompt, mode 13h, texture preview,
// background, frame loop, credits
#include "app/main.h"

#include <cstdio>

#include "app/frameloop.h"
#include "app/scene.h"
#include "display/bmp.h"
#include "display/dgroup.h"
#include "display/video.h"
#include "platform/conio.h"
#include "raster/buffers.h"

namespace {

// Where each texture's top-left corner lands in the preview: two rows of three.
constexpr int16_t preview_left[texture_count] = {0, 70, 140, 0, 70, 140};
constexpr int16_t preview_top[texture_count] = {0, 0, 0, 70, 70, 70};

void show_textures()
{
    for (int16_t v = 0; v < 64; v++)
        for (int16_t u = 0; u < 64; u++)
            for (int k = 1; k <= texture_count; k++)
                plotasm(int16_t(preview_left[k - 1] + u), int16_t(preview_top[k - 1] + v),
                        textable[(k - 1) * texture_size + v * 64 + u]);
}

// Code page 850: ú A3h, á A0h, ç 87h, õ E4h.
constexpr char credits[] =
    "y3d - vetores 3D em tempo real\n"
    "\n"
    "Vetores 3D com Back Face Culling\n"
    "\n"
    "Mande suas d\xA3vidas, coment\xA0rios ou doa\x87\xE4" "es para:\n"
    "a p\xA0gina de issues do projeto y3d\n"
    "\n"
    "Obrigado por assistir!\n";

}  // namespace

namespace y3d {

int main()
{
    Y3D_Header y3d;
    Ylevel_Header& lvl = dos_near<Ylevel_Header>(dgroup_level_header);
    Yobject_Header obj;
    Yface_H face[face_count + 1];
    Yvertex_H vertex[vertex_count + 1];

    if (loadscene(y3d, lvl, obj, face, vertex) == 1)
        return 1;

    printf("\nPressione T para ver as texturas, ou qualquer tecla para come\x87" "ar");
    char a = char(getch());

    setmode(19);
    setVGApalette(&lvl.paleta[0][0]);

    if (a == 'T' || a == 't') {
        show_textures();
        getch();
    }

    loadbmp("fundo.bmp");
    frameloop(face, vertex);

    setmode(3);
    printf("%s", credits);
    return 0;
}

}  // namespace y3d
