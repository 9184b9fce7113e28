// A node with a transform (position, pivot, scale, rotations) and a per-frame callback.
#pragma once

#include "dxdraw/Transform.h"
#include "dxdraw/ssView.h"
#include "lib/WinTypes.h"

namespace velmor {

namespace xform {
constexpr uint32_t kPivot = 1;
constexpr uint32_t kScale = 2;
constexpr uint32_t kRotation = 4;
constexpr uint32_t kPreRotation = 8;
} // namespace xform

class DrawView : public virtual ssView {
public:
    using Callback = void (*)(DrawView*);

    int OnMessage(int type, MsgArg a, MsgArg b) override;
    void Tick() override;

    virtual void SetPosition(const POINT& point);
    virtual void SetPosition(int x, int y);
    virtual void SetPosition(float x, float y);
    // Nothing for a leaf; a group gives its transformed position and size.
    virtual void GetBounds(RECT& rect) { (void)rect; }
    // Moves points by this view's position mapped through its ancestors' transforms.
    virtual void LocalToScreen(POINT* points, int count);
    virtual void LocalToScreenRect(RECT& rect);
    virtual void ScreenToLocal(POINT* points, int count);
    virtual void ScreenToLocalRect(RECT& rect);
    virtual void ApplyTransform(Matrix4& matrix);
    virtual void AccumulateParams(TransformParams& params);

    void SetCallback(Callback callback) { m_pCallback = callback; }
    void SetPivot(float x, float y, float z = 0);
    void SetScale(float x, float y, float z = 1);
    void SetRotation(int32_t x, int32_t y, int32_t z);
    void SetPreRotation(int32_t x, int32_t y, int32_t z);
    void SetTransformFlags(uint32_t flags) { m_dwTransformFlags = flags; }
    void SetZ(float z) { m_position[2] = z; }
    float GetX() const { return m_position[0]; }
    float GetY() const { return m_position[1]; }
    const TransformParams& GetAccumulated() const { return m_accumulated; }

protected:
    // Takes the parent's matrix and accumulated parameters, then adds this view's own.
    void ResetTransformState();
    // This view's position through its ancestors' transforms.
    POINT ScreenOrigin();
    void StorePosition(float x, float y);

    Callback m_pCallback = nullptr;
    Matrix4* m_pMatrix = &Transform::Current();
    float m_position[3] = {0, 0, 0};
    float m_pivot[3] = {0, 0, 0};
    float m_scale[3] = {1, 1, 1};
    int32_t m_rotation[3] = {0, 0, 0};
    int32_t m_preRotation[3] = {0, 0, 0};
    uint32_t m_dwTransformFlags = xform::kPivot | xform::kScale;
    TransformParams m_accumulated;
};

} // namespace velmor
