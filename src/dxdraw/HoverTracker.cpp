#include "dxdraw/HoverTracker.h"

#include "dxdraw/DrawView.h"
#include "misc/InputState.h"

#include <cstdlib>
#include <limits>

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

// The nearest rectangle from `from` in the direction (dx, dy), one of them zero: its
// middle must lie that way, and the distance across counts twice the distance along.
int32_t NearestThatWay(const RECT* rects, int32_t count, int32_t from, int dx, int dy,
                       const std::function<bool(int32_t)>& usable) {
    const RECT& o = rects[from];
    const int32_t ox = o.left + o.right, oy = o.top + o.bottom; // twice the middle
    int32_t best = -1;
    int64_t bestCost = std::numeric_limits<int64_t>::max();
    for (int32_t i = 0; i < count; ++i) {
        if (i == from || !usable(i)) {
            continue;
        }
        const int64_t x = rects[i].left + rects[i].right - ox;
        const int64_t y = rects[i].top + rects[i].bottom - oy;
        const int64_t along = dx != 0 ? x * dx : y * dy;
        const int64_t across = std::llabs(dx != 0 ? y : x);
        if (along <= 0) {
            continue;
        }
        const int64_t cost = along + 2 * across;
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    return best;
}

// The next usable index after `from` going `step` (1 or -1), round the ends; -1 for none.
int32_t NextInOrder(int32_t count, int32_t from, int32_t step,
                    const std::function<bool(int32_t)>& usable) {
    for (int32_t n = 1; n <= count; ++n) {
        const int32_t i = ((from + step * n) % count + count) % count;
        if (usable(i)) {
            return i;
        }
    }
    return -1;
}

} // namespace

int32_t HoverTracker::Navigate(const RECT* rects, int32_t count, uint32_t keys, int32_t first,
                               const std::function<bool(int32_t)>& usable) {
    changed = 0;
    keys &= kNavigateBits;
    if (!rects || count <= 0 || keys == 0) {
        return 0;
    }
    auto canUse = [&](int32_t i) { return i >= 0 && i < count && (!usable || usable(i)); };
    int32_t to = -1;
    if (!canUse(selection)) {
        to = canUse(first) ? first : NextInOrder(count, -1, 1, canUse);
    } else if (keys == kNextItemBit) {
        to = NextInOrder(count, selection, 1, canUse);
    } else {
        const int dx = (keys & kRightBit) ? 1 : (keys & kLeftBit) ? -1 : 0;
        const int dy = dx != 0 ? 0 : (keys & kDownBit) ? 1 : -1;
        to = NearestThatWay(rects, count, selection, dx, dy, canUse);
        if (to < 0) {
            to = NextInOrder(count, selection, dx + dy > 0 ? 1 : -1, canUse);
        }
    }
    if (to < 0) {
        return 0;
    }
    Select(to);
    return changed;
}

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
