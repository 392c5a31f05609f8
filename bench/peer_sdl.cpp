// peer_sdl.cpp -- SDL2's software renderer, SDL_RenderGeometry with a texture
//
// The software renderer has no 8-bit target; the texel's palette index travels in the red
// channel of a 32-bit picture, with blending off and nearest sampling.
#include <SDL.h>

#include "peers.h"

namespace {

SDL_Surface* surface = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* textures[6] = {};

bool start(const uint8_t* table)
{
    // Set before the textures are created, as each takes its scale mode from the hint at that
    // moment. Linear filtering would mix neighbouring palette indices into values that neither
    // texel has.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    surface = SDL_CreateRGBSurfaceWithFormat(0, 160, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer)
        return false;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    for (int k = 0; k < 6; k++) {
        textures[k] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STATIC, 64, 64);
        if (!textures[k])
            return false;
        Uint32 pixels[64 * 64];
        // Opaque alpha with the index in red: texel 0x2A becomes 0xFF2A0000.
        for (int i = 0; i < 64 * 64; i++)
            pixels[i] = 0xFF000000u | Uint32(table[k * 4096 + i]) << 16;
        SDL_UpdateTexture(textures[k], nullptr, pixels, 64 * 4);
        SDL_SetTextureBlendMode(textures[k], SDL_BLENDMODE_NONE);
    }
    return true;
}

void clear()
{
    // Red 0 is what read gives for a pixel that no triangle covered.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

void draw(const bench_triangle& t)
{
    const int16_t* a = t.a;
    const int txn = a[12];
    if (txn < 1 || txn > 6)
        return;
    SDL_Vertex v[3];
    // White vertices leave the texel's red unchanged, so the index survives. Texture coordinates
    // are fractions of the 64 texels: 32 becomes 0.5.
    for (int c = 0; c < 3; c++)
        v[c] = {{float(a[c * 4]), float(a[c * 4 + 1])},
                {255, 255, 255, 255},
                {float(a[c * 4 + 2]) / 64.0f, float(a[c * 4 + 3]) / 64.0f}};
    SDL_RenderGeometry(renderer, textures[txn - 1], v, 3, nullptr, 0);
}

void read(uint8_t* out)
{
    // The renderer may queue its commands; without the flush the surface could still lack the
    // latest triangles.
    SDL_RenderFlush(renderer);
    const auto* p = static_cast<const Uint8*>(surface->pixels);
    for (int y = 0; y < 100; y++) {
        // pitch counts bytes, so the row is found through the byte pointer before the cast to
        // 32-bit pixels.
        const auto* row = reinterpret_cast<const Uint32*>(p + y * surface->pitch);
        for (int x = 0; x < 160; x++)
            out[x * 100 + y] = Uint8(row[x] >> 16);
    }
}

void stop()
{
    // Textures belong to the renderer, and the renderer draws into the surface, so they are
    // released in that order.
    for (SDL_Texture*& t : textures)
        SDL_DestroyTexture(t), t = nullptr;
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    renderer = nullptr;
    surface = nullptr;
}

}  // namespace

const peer peer_sdl = {"SDL2 software SDL_RenderGeometry", start, clear, draw, read, stop};
