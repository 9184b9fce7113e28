// The transform of the view tree: one current matrix shared by every view, a stack of
// 128 saved matrices, and the steps a view's parameters apply to a matrix.
#pragma once

#include <cstdint>

namespace velmor {

// Rows 0-2 are the axes, row 3 the translation.
struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    void Translate(float x, float y, float z);
    void Scale(float x, float y, float z);
    // About Y by `b`, then about X by `a`, then about Z by `c`; 65536 units a full turn.
    void Rotate(int32_t a, int32_t b, int32_t c);
    // Maps (x, y, z) to screen, each coordinate truncated to a signed 16-bit integer.
    void Map(float x, float y, float z, int16_t& outX, int16_t& outY) const;
};

// The summed parameters of a view and its ancestors (scales multiply).
struct TransformParams {
    float position[3] = {0, 0, 0};
    float pivot[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    float rotation[3] = {0, 0, 0};
    float preRotation[3] = {0, 0, 0};
};

class Transform {
public:
    static constexpr int kStackDepth = 128;

    static Matrix4& Current();
    // Saves the current matrix; false (nothing saved) when the stack is full.
    static bool Push();
    // Restores the last saved matrix; false when nothing is saved.
    static bool Pop();
    static int Depth();
    // Identity and an empty stack.
    static void Reset();
};

// Saves the current matrix for a scope and restores it at the end. Beyond the stack's
// depth the matrix is kept in the scope itself, so deep nesting still draws correctly.
class MatrixScope {
public:
    MatrixScope() : m_bPushed(Transform::Push()) {
        if (!m_bPushed) {
            m_saved = Transform::Current();
        }
    }
    ~MatrixScope() {
        if (m_bPushed) {
            Transform::Pop();
        } else {
            Transform::Current() = m_saved;
        }
    }
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;

private:
    bool m_bPushed;
    Matrix4 m_saved;
};

// Radians of an angle in units of 65536 a turn.
float AngleToRadians(int32_t units);

} // namespace velmor
