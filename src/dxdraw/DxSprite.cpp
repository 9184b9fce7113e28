/*
 * Sprites showing one cell, a source rectangle of a 32-bit surface, anchored at their position.
 * When only the surface's pixels changed, Collect adds just the changed part. EndFrame then clears
 * the surface's dirty rectangle, and Draw copies the cell into the clip.
 */
#include "dxdraw/DxSprite.h"

#include "dxdraw/DrawContext.h"

#include <cstdlib>
#include <utility>

namespace velmor::DxDraw {

// The height's magnitude is used, so a 640×-480 surface gives a 640×480 cell with source {0, 0,
// 640, 480}.
SpriteCell WholeSurfaceCell(const DxSurface32& surface) {
    int32_t w = surface.GetWidth(), h = std::abs(surface.GetHeight());
    SpriteCell cell;
    cell.width = int16_t(w);
    cell.height = int16_t(h);
    cell.source = RECT{0, 0, w, h};
    return cell;
}

DxSprite::DxSprite(ComPtr<DxSurface32> surface, const SpriteCell* cell, uint32_t blendFlags)
    : m_pSurface(std::move(surface)) {
    // An explicit cell wins; with neither a cell nor a surface the default cell stays.
    if (cell) {
        m_cell = *cell;
    } else if (m_pSurface) {
        m_cell = WholeSurfaceCell(*m_pSurface);
    }
    m_params.flags = blendFlags;
    m_params.level = 32;
    DrawView::SetPosition(0, 0);
    Invalidate(change::kMoved);
}

void DxSprite::SetSurface(ComPtr<DxSurface32> surface) {
    m_pSurface = std::move(surface);
    Invalidate(change::kShown);
}

int DxSprite::SetCell(const SpriteCell* cell) {
    if (cell) {
        m_cell = *cell;
    } else if (DxSurface32* surface = GetSurface()) {
        m_cell = WholeSurfaceCell(*surface);
    } else {
        // No cell and no surface: nothing changes and 0 is returned.
        return 0;
    }
    OnMessage(view::kInvalidate, change::kShown, 0);
    return 1;
}

int DxSprite::OnMessage(int type, MsgArg a, MsgArg b) {
    if (type == view::kHitTest) {
        return HitTest(*FromArg<POINT>(a), FromArg<ssView*>(b));
    }
    return DxDrawView::OnMessage(type, a, b);
}

int DxSprite::HitTest(const POINT& point, ssView** hit) {
    if (!IsVisible() || !GetSurface()) {
        return 0;
    }
    int32_t x0 = int32_t(m_position[0]) - m_cell.anchorX;
    int32_t y0 = int32_t(m_position[1]) - m_cell.anchorY;
    // Bounds are inclusive; e.g. position x 100, anchor 10 and width 20 hit x 90 through 109.
    if (point.x < x0 || point.x > x0 + m_cell.width - 1 || point.y < y0 ||
        point.y > y0 + m_cell.height - 1) {
        return 0;
    }
    *hit = this;
    return 1;
}

void DxSprite::GetScreenRect(const Matrix4& matrix, RECT& rect) {
    if (!IsVisible()) {
        return;
    }
    int16_t x = 0, y = 0;
    matrix.Map(m_position[0], m_position[1], m_position[2], x, y);
    int16_t left = int16_t(x - m_cell.anchorX), top = int16_t(y - m_cell.anchorY);
    rect = RECT{left, top, int16_t(left + m_cell.width), int16_t(top + m_cell.height)};
}

RECT DxSprite::ChangedPart(const RECT& rect) const {
    RECT part = IntersectRects(m_cell.source, GetSurface()->GetDirtyRect());
    if (part.IsEmpty()) {
        return RECT{};
    }
    // E.g. source {10, 0, 50, 20}, dirty {20, 5, 30, 10} and rect at (100, 200) give {110, 205,
    // 120, 210}.
    int32_t dx = rect.left - m_cell.source.left, dy = rect.top - m_cell.source.top;
    return RECT{part.left + dx, part.top + dy, part.right + dx, part.bottom + dy};
}

void DxSprite::Collect(RECT& region) {
    DxSurface32* surface = GetSurface();
    if (surface && !surface->GetDirtyRect().IsEmpty()) {
        m_dwChange |= change::kContent;
    }
    // Any change beyond content, or no surface, goes to the general collection.
    if (m_dwChange != change::kContent || !surface) {
        DxDrawView::Collect(region);
        return;
    }
    // Only the surface's pixels changed: redraw only the changed part.
    if (!m_rcOld.IsEmpty()) {
        // The changed part is added at both the old and the new place.
        region = UnionRects(region, ChangedPart(m_rcOld));
    }
    ComputeNewRect();
    if (!m_rcNew.IsEmpty()) {
        region = UnionRects(region, ChangedPart(m_rcNew));
    }
}

void DxSprite::EndFrame() {
    DxDrawView::EndFrame();
    if (DxSurface32* surface = GetSurface()) {
        // Cleared after each frame so the next Collect sees only newer changes.
        surface->ResetDirty();
    }
}

bool DxSprite::CoversOpaquely(const RECT& rect) const {
    const DxSurface32* surface = GetSurface();
    // Only an unblended sprite whose cell lies inside the surface's usable clip, and whose new
    // rectangle holds rect, covers it.
    if (!IsVisible() || !surface || m_params.flags != 0) {
        return false;
    }
    RECT whole{0, 0, surface->GetWidth(), std::abs(surface->GetHeight())};
    RECT usable = IntersectRects(surface->GetClipRect(), whole);
    return ContainsRect(usable, m_cell.source) && ContainsRect(m_rcNew, rect);
}

void DxSprite::Draw(DrawContext& ctx) {
    DxSurface32* surface = GetSurface();
    if (!IsVisible() || !surface || !ctx.target) {
        return;
    }
    // The cell is copied to the new rectangle's top-left, only inside the frame's clip.
    RECT clip = IntersectRects(m_rcNew, ctx.clip);
    if (!clip.IsEmpty()) {
        ctx.target->Blt(m_rcNew.left, m_rcNew.top, surface, &m_cell.source, &clip, &m_params);
    }
}

} // namespace velmor::DxDraw
