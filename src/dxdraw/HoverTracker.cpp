#include "dxdraw/HoverTracker.h"

#include "dxdraw/DrawView.h"

namespace velmor {

namespace {

int32_t FindRect(const RECT* rects, int32_t count, int32_t x, int32_t y) {
    for (int32_t i = 0; rects && i < count; ++i) {
        const RECT& r = rects[i];
        if (r.left <= x && x <= r.right - 1 && r.top <= y && y <= r.bottom - 1) {
            return i;
        }
    }
    return -1;
}

} // namespace

void HoverTracker::Select(int32_t index) {
    previous = selection;
    selection = index;
    changed = previous != selection ? 1 : 0;
}

int32_t HoverTracker::Track(const RECT* rects, int32_t count, int32_t x, int32_t y,
                            DrawView* view) {
    if (view) {
        POINT point{x, y};
        view->ScreenToLocal(&point, 1);
        x = point.x, y = point.y;
    }
    changed = 0;
    hit = FindRect(rects, count, x, y);
    // The point is saved in every case, so that a mouse resting over an item leaves a
    // selection made with the keys alone.
    bool moved = x != lastX || y != lastY;
    lastX = x, lastY = y;
    if (hit != -1 && hit != lastHit) {
        Select(hit);
        lastHit = hit;
        return hit;
    }
    if (hit != -1 && moved) {
        Select(hit);
        return hit;
    }
    if (hit == -1 && lastHit != -1) {
        previous = selection;
        lastHit = -1;
        selection = -1;
        changed = 1;
    }
    return selection;
}

} // namespace velmor
