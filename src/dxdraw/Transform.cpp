#include "dxdraw/Transform.h"

#include <cmath>
#include <numbers>

namespace velmor {

namespace {

struct MatrixStack {
    Matrix4 current;
    Matrix4 saved[Transform::kStackDepth];
    int depth = 0;
};

MatrixStack& Stack() {
    static MatrixStack stack;
    return stack;
}

// row a <- ca·a + sa·b, row b <- cb·b + sb·a (the caller picks the signs).
void MixRows(float (&m)[4][4], int a, int b, float ca, float sa, float cb, float sb) {
    for (int i = 0; i < 3; ++i) {
        float ra = m[a][i], rb = m[b][i];
        m[a][i] = ca * ra + sa * rb;
        m[b][i] = cb * rb + sb * ra;
    }
}

} // namespace

float AngleToRadians(int32_t units) {
    return float(double(uint32_t(units) & 0xFFFF) * 2.0 * std::numbers::pi / 65536.0);
}

void Matrix4::Translate(float x, float y, float z) {
    for (int i = 0; i < 3; ++i) {
        m[3][i] += x * m[0][i] + y * m[1][i] + z * m[2][i];
    }
}

void Matrix4::Scale(float x, float y, float z) {
    const float s[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < 3; ++i) {
            m[r][i] *= s[r];
        }
    }
}

void Matrix4::Rotate(int32_t a, int32_t b, int32_t c) {
    float rb = AngleToRadians(b), ra = AngleToRadians(a), rc = AngleToRadians(c);
    // About Y: row0 <- cos·row0 - sin·row2, row2 <- sin·row0 + cos·row2.
    MixRows(m, 0, 2, std::cos(rb), -std::sin(rb), std::cos(rb), std::sin(rb));
    // About X: row1 <- cos·row1 + sin·row2, row2 <- cos·row2 - sin·row1.
    MixRows(m, 1, 2, std::cos(ra), std::sin(ra), std::cos(ra), -std::sin(ra));
    // About Z: row0 <- cos·row0 + sin·row1, row1 <- cos·row1 - sin·row0.
    MixRows(m, 0, 1, std::cos(rc), std::sin(rc), std::cos(rc), -std::sin(rc));
}

void Matrix4::Map(float x, float y, float z, int16_t& outX, int16_t& outY) const {
    float fx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    float fy = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    // Truncate toward zero; out-of-range values wrap as 16-bit coordinates do.
    auto to16 = [](float v) {
        if (!std::isfinite(v) || v > 2147483520.f || v < -2147483520.f) {
            return int16_t(0);
        }
        return int16_t(uint16_t(uint32_t(int32_t(v))));
    };
    outX = to16(fx);
    outY = to16(fy);
}

Matrix4& Transform::Current() {
    return Stack().current;
}

bool Transform::Push() {
    MatrixStack& s = Stack();
    if (s.depth >= kStackDepth) {
        return false;
    }
    s.saved[s.depth++] = s.current;
    return true;
}

bool Transform::Pop() {
    MatrixStack& s = Stack();
    if (s.depth <= 0) {
        return false;
    }
    s.current = s.saved[--s.depth];
    return true;
}

int Transform::Depth() {
    return Stack().depth;
}

void Transform::Reset() {
    Stack().current = Matrix4{};
    Stack().depth = 0;
}

} // namespace velmor
