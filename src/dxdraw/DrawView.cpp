/*
 * Keeps a view's transform and turns it into matrices and screen offsets through its parent chain.
 * kBuildMatrix recurses to the root first, so ancestors' transforms go into the matrix before each
 * descendant's. kGetMatrix hands out a view's matrix pointer and accumulated parameters for
 * ResetTransformState and group bounds to read.
 */
#include "dxdraw/DrawView.h"

#include "dxdraw/ssGroup.h"

namespace velmor {

int DrawView::OnMessage(int type, MsgArg a, MsgArg b) {
    switch (type) {
    case view::kTick:
        // Calls this class's Tick directly, so a group answering this message runs only its
        // callback, not its children's.
        DrawView::Tick();
        return 1;
    case view::kGetMatrix:
        *FromArg<Matrix4*>(a) = m_pMatrix;
        *FromArg<TransformParams>(b) = m_accumulated;
        return 1;
    case view::kBuildMatrix:
        if (GetParent()) {
            GetParent()->OnMessage(view::kBuildMatrix, a, b);
        }
        ApplyTransform(*FromArg<Matrix4>(a));
        AccumulateParams(*FromArg<TransformParams>(b));
        return 1;
    default:
        return ssView::OnMessage(type, a, b);
    }
}

void DrawView::Tick() {
    if (m_pCallback) {
        m_pCallback(this);
    }
}

void DrawView::StorePosition(float x, float y) {
    // Only x and y change; z is kept and is set through SetZ.
    m_position[0] = x;
    m_position[1] = y;
}

void DrawView::SetPosition(const POINT& point) {
    StorePosition(float(point.x), float(point.y));
}

void DrawView::SetPosition(int x, int y) {
    StorePosition(float(x), float(y));
}

void DrawView::SetPosition(float x, float y) {
    StorePosition(x, y);
}

void DrawView::SetPivot(float x, float y, float z) {
    m_pivot[0] = x, m_pivot[1] = y, m_pivot[2] = z;
}

void DrawView::SetScale(float x, float y, float z) {
    m_scale[0] = x, m_scale[1] = y, m_scale[2] = z;
}

void DrawView::SetRotation(int32_t x, int32_t y, int32_t z) {
    m_rotation[0] = x, m_rotation[1] = y, m_rotation[2] = z;
}

void DrawView::SetPreRotation(int32_t x, int32_t y, int32_t z) {
    m_preRotation[0] = x, m_preRotation[1] = y, m_preRotation[2] = z;
}

void DrawView::ApplyTransform(Matrix4& matrix) {
    // The order is pre-rotation, move to position, rotate, scale, then offset by the pivot, so the
    // pivot lands on the position and rotation and scale act around it. Rotations apply only when
    // their flags are set, and the default flags set only pivot and scale.
    if (m_dwTransformFlags & xform::kPreRotation) {
        matrix.Rotate(m_preRotation[0], m_preRotation[1], m_preRotation[2]);
    }
    matrix.Translate(m_position[0], m_position[1], m_position[2]);
    if (m_dwTransformFlags & xform::kRotation) {
        matrix.Rotate(m_rotation[0], m_rotation[1], m_rotation[2]);
    }
    if (m_dwTransformFlags & xform::kScale) {
        matrix.Scale(m_scale[0], m_scale[1], m_scale[2]);
    }
    if (m_dwTransformFlags & xform::kPivot) {
        matrix.Translate(-m_pivot[0], -m_pivot[1], -m_pivot[2]);
    }
}

void DrawView::AccumulateParams(TransformParams& params) {
    for (int i = 0; i < 3; ++i) {
        params.position[i] += m_position[i];
        params.pivot[i] += m_pivot[i];
        // Positions, pivots and rotations add along the chain while scales multiply: 2 under 0.5
        // gives 1.
        params.scale[i] *= m_scale[i];
        params.rotation[i] += float(m_rotation[i]);
        params.preRotation[i] += float(m_preRotation[i]);
    }
}

void DrawView::ResetTransformState() {
    m_pMatrix = &Transform::Current();
    m_accumulated = TransformParams{};
    // The parent writes its own state over both values, so it must be reset first or this view
    // inherits stale values.
    if (GetParent()) {
        GetParent()->OnMessage(view::kGetMatrix, ToArg(&m_pMatrix), ToArg(&m_accumulated));
    }
    AccumulateParams(m_accumulated);
}

POINT DrawView::ScreenOrigin() {
    Matrix4 matrix;
    TransformParams params;
    if (GetParent()) {
        GetParent()->OnMessage(view::kBuildMatrix, ToArg(&matrix), ToArg(&params));
    }
    int16_t x = 0, y = 0;
    // Only the ancestors' matrix is used, so this view's own scale and rotation do not move its
    // origin; the result is cut to 16-bit coordinates.
    matrix.Map(m_position[0], m_position[1], m_position[2], x, y);
    return POINT{x, y};
}

void DrawView::LocalToScreen(POINT* points, int count) {
    POINT origin = ScreenOrigin();
    for (int i = 0; i < count; ++i) {
        // A plain offset: no scale or rotation is applied to the points.
        points[i].x += origin.x;
        points[i].y += origin.y;
    }
}

void DrawView::LocalToScreenRect(RECT& rect) {
    POINT origin = ScreenOrigin();
    rect.left += origin.x, rect.right += origin.x;
    rect.top += origin.y, rect.bottom += origin.y;
}

void DrawView::ScreenToLocal(POINT* points, int count) {
    POINT origin = ScreenOrigin();
    for (int i = 0; i < count; ++i) {
        points[i].x -= origin.x;
        points[i].y -= origin.y;
    }
}

void DrawView::ScreenToLocalRect(RECT& rect) {
    POINT origin = ScreenOrigin();
    rect.left -= origin.x, rect.right -= origin.x;
    rect.top -= origin.y, rect.bottom -= origin.y;
}

} // namespace velmor
