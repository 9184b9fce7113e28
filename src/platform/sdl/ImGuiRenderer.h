// Draws Dear ImGui's draw lists with SDL's 2-D renderer (SDL_RenderGeometryRaw), and
// keeps the font atlas as a texture of that renderer.
#pragma once

#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;
struct ImDrawData;

namespace velmor {

class ImGuiRenderer {
public:
    // Uploads the current ImGui context's font atlas to `renderer`; Ready() tells whether
    // that worked. The renderer must outlive this object.
    explicit ImGuiRenderer(SDL_Renderer* renderer);
    ~ImGuiRenderer();
    ImGuiRenderer(const ImGuiRenderer&) = delete;
    ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

    bool Ready() const { return m_font != nullptr; }
    // Draws one frame's lists over whatever the renderer holds; leaves clipping off.
    void Render(const ImDrawData* data);
    // A hash of what the lists draw (their vertices, indices, textures and clipping): two
    // frames of one fingerprint look the same. 0 for none.
    static uint64_t Fingerprint(const ImDrawData* data);

private:
    SDL_Renderer* m_renderer;
    SDL_Texture* m_font = nullptr;
};

} // namespace velmor
