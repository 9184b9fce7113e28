/*
 * Uploads the ImGui font atlas as an SDL texture once, at construction, and registers it as the
 * atlas's texture id, so draw commands for text and solid shapes carry that texture. Render walks
 * every draw list's commands: it turns each clip rectangle into renderer coordinates and hands the
 * interleaved vertex fields to SDL_RenderGeometryRaw by stride. Fingerprint hashes the same lists
 * with FNV-1a, so a caller can tell whether a frame differs from the last. The destructor clears
 * the atlas id only while it still names this texture.
 */
#include "platform/sdl/ImGuiRenderer.h"

#include <SDL.h>
#include <imgui.h>

#include <cstddef>

namespace velmor {

namespace {

// FNV-1a over raw bytes.
void Mix(uint64_t& hash, const void* data, size_t size) {
    // Each byte is xored in, then multiplied by the 64-bit FNV prime. The hash is carried by
    // reference, so several Mix calls over successive fields chain into one digest.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    }
}

} // namespace

ImGuiRenderer::ImGuiRenderer(SDL_Renderer* renderer) : m_renderer(renderer) {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // When this yields no pixels, m_font stays null: Ready() is then false and Render draws
    // nothing.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!pixels) {
        return;
    }
    // ABGR8888 is R, G, B, A in memory on little-endian machines: the atlas's byte order.
    m_font = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width,
                               height);
    if (!m_font) {
        return;
    }
    // The pitch is width * 4 because RGBA32 rows are packed at four bytes a pixel.
    SDL_UpdateTexture(m_font, nullptr, pixels, width * 4);
    SDL_SetTextureBlendMode(m_font, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(m_font, SDL_ScaleModeLinear);
    // From here on, commands that use the atlas carry m_font as their texture id, which Render
    // passes straight through as the SDL texture.
    io.Fonts->SetTexID(m_font);
}

ImGuiRenderer::~ImGuiRenderer() {
    if (m_font) {
        // The id is only unset while a context still exists and the atlas still names this
        // texture, so an atlas that names another texture keeps it.
        if (ImGui::GetCurrentContext() && ImGui::GetIO().Fonts->TexID == m_font) {
            ImGui::GetIO().Fonts->SetTexID(nullptr);
        }
        SDL_DestroyTexture(m_font);
    }
}

void ImGuiRenderer::Render(const ImDrawData* data) {
    if (!data || !m_font) {
        return;
    }
    // DisplayPos is subtracted so that ImGui's clip coordinates map onto the renderer's output,
    // whose origin is its top-left corner.
    const ImVec2 origin = data->DisplayPos;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                continue; // the views draw no custom callbacks
            }
            // ClipRect holds min x, min y, max x and max y, so width and height are max minus min.
            // For example, (10, 20, 110, 70) gives a 100×50 rectangle at (10, 20).
            SDL_Rect clip{static_cast<int>(cmd.ClipRect.x - origin.x),
                          static_cast<int>(cmd.ClipRect.y - origin.y),
                          static_cast<int>(cmd.ClipRect.z - cmd.ClipRect.x),
                          static_cast<int>(cmd.ClipRect.w - cmd.ClipRect.y)};
            // An empty or inverted clip rectangle, or a command with no indices, would draw
            // nothing, so it is skipped.
            if (clip.w <= 0 || clip.h <= 0 || cmd.ElemCount == 0) {
                continue;
            }
            SDL_RenderSetClipRect(m_renderer, &clip);
            // The command's indices count from VtxOffset, so the vertex count passed is what
            // remains of the buffer from that vertex on.
            const ImDrawVert* first = vertices + cmd.VtxOffset;
            // Position, colour and UV are fields of one interleaved ImDrawVert. Each stream starts
            // at its field's offset from the same base and steps by sizeof(ImDrawVert).
            const auto* base = reinterpret_cast<const char*>(first);
            // ImGui's packed colour is R, G, B, A in memory, as SDL_Color is.
            SDL_RenderGeometryRaw(
                m_renderer, static_cast<SDL_Texture*>(cmd.GetTexID()),
                reinterpret_cast<const float*>(base + offsetof(ImDrawVert, pos)),
                sizeof(ImDrawVert),
                reinterpret_cast<const SDL_Color*>(base + offsetof(ImDrawVert, col)),
                sizeof(ImDrawVert), reinterpret_cast<const float*>(base + offsetof(ImDrawVert, uv)),
                sizeof(ImDrawVert), list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                indices + cmd.IdxOffset, static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
        }
    }
    // This keeps later drawing on the renderer from being confined to the last command's
    // rectangle.
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

uint64_t ImGuiRenderer::Fingerprint(const ImDrawData* data) {
    if (!data) {
        return 0;
    }
    // This is the FNV-1a 64-bit offset basis.
    uint64_t hash = 0xCBF29CE484222325ull;
    // The display size is mixed in so that a resize with identical lists still changes the
    // fingerprint.
    Mix(hash, &data->DisplaySize, sizeof data->DisplaySize);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        Mix(hash, list->VtxBuffer.Data,
            sizeof(ImDrawVert) * static_cast<size_t>(list->VtxBuffer.Size));
        Mix(hash, list->IdxBuffer.Data,
            sizeof(ImDrawIdx) * static_cast<size_t>(list->IdxBuffer.Size));
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // The texture id is hashed by its pointer bytes, so a texture made anew at another
            // address changes the result.
            const ImTextureID texture = cmd.GetTexID();
            Mix(hash, &cmd.ClipRect, sizeof cmd.ClipRect);
            Mix(hash, &texture, sizeof texture);
            Mix(hash, &cmd.ElemCount, sizeof cmd.ElemCount);
            Mix(hash, &cmd.IdxOffset, sizeof cmd.IdxOffset);
            Mix(hash, &cmd.VtxOffset, sizeof cmd.VtxOffset);
        }
    }
    return hash;
}

} // namespace velmor
