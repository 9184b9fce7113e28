// The blend formulas written out plainly, one pixel at a time with ordinary division,
// to check the table-driven single routines and the vector pair routines against.
#pragma once

#include <algorithm>
#include <cstdint>

namespace velmor::DxDraw::testing {

// One pixel's four bytes in surface order; c[3] is T, where 0 means opaque, since RefChannel and
// RefT take the opacity as 255 minus T.
struct RefPixel {
    uint8_t c[4]; // B, G, R, T
};

// What the formulas need from BlendParams, as SetupFor prepares it: the low four bits of index
// pick the operation and bits 0x30 the T variant, and level is already held inside its range.
struct RefSetup {
    uint32_t index = 0; // operation | variant
    bool sourceAlpha = false;
    uint32_t mask = 0xFFFFFFFF; // the prepared mask (all ones without a colour mask)
    int level = 0;
};

// Scales by an opacity 0..255 with truncating division, so M(255, v) is v and M(127, 255) is 127.
inline int M(int a, int v) {
    return a * v / 255;
}
// Scales by a level 0..256, so P(256, v) is v and P(128, 255) is 127.
inline int P(int l, int v) {
    return l * v / 256;
}
// Maps a weight 0..255 onto 0..256 for pair arithmetic: 0 stays 0, 255 becomes 256, and 128
// becomes 129.
inline int Wt(int i) {
    return i == 0 ? 0 : i + 1;
}
// Single arithmetic: with sT 128 (a 127), source 255 onto 0 gives M(127, 255) + M(128, 0) = 127.
inline int Over(int a, int x, int d) {
    return M(a, x) + M(255 - a, d);
}
// Pair arithmetic with w out of 256: for sT 128, w = 256 - Wt(128) = 127, so 255 onto 0 gives 255
// * 127 / 256 = 126, one below the single result.
inline int Mix(int w, int x, int d) {
    return (x * w + d * (256 - w)) / 256;
}

// The new colour of one channel: s is the masked source channel, d the destination's.
inline int RefChannel(const RefSetup& k, bool pair, int s, int d, int sT, int dT, int r) {
    int aS = 255 - sT, aD = 255 - dT, l = k.level;
    bool sa = k.sourceAlpha;
    switch (k.index & 15) {
    // Copy; with source alpha the source is laid over by its own opacity.
    case 0:
        return !sa ? s : pair ? Mix(256 - Wt(sT), s, d) : Over(aS, s, d);
    // Levels up to 256 darken toward 0; above 256 the excess kk pulls toward 255, so level 384
    // gives 127 + s / 2 in single arithmetic.
    case 1: {
        int kk = l - 256;
        int x = l <= 256 ? P(l, s)
                : pair   ? (s * (256 - kk) + 255 * kk) / 256
                         : P(kk, 255) + P(256 - kk, s);
        return !sa ? x : pair ? Mix(256 - Wt(sT), x, d) : Over(aS, x, d);
    }
    // A level blend of source over destination; with source alpha the weight is the level times
    // the source's opacity.
    case 2: {
        if (!sa) {
            return pair ? Mix(l, s, d) : P(l, s) + P(256 - l, d);
        }
        int e = P(l, aS);
        return pair ? Mix(Wt(e), s, d) : Over(e, s, d);
    }
    // Additive, held at 255.
    case 3:
        if (!sa) {
            return std::min(255, d + P(l, s));
        }
        return pair ? std::min(255, d + s * Wt(P(l, aS)) / 256) : std::min(255, d + M(aS, P(l, s)));
    // Subtractive, held at 0.
    case 4:
        if (!sa) {
            return pair ? std::max(0, (256 * d - s * l) / 256) : std::max(0, d - P(l, s));
        }
        return pair ? std::max(0, (256 * d - s * Wt(P(l, aS))) / 256)
                    : std::max(0, d - M(aS, P(l, s)));
    // Rule wipe: since r is at most 255, level 0 makes e 0 everywhere and draws nothing, and level
    // 512 makes e at least 255, drawing the source everywhere.
    case 5: {
        int e = std::min(255, std::max(0, r + l - 256));
        if (!sa) {
            return pair ? Mix(Wt(e), s, d) : Over(e, s, d);
        }
        return pair ? Mix(Wt(e * Wt(aS) / 256), s, d) : Over(M(e, aS), s, d);
    }
    // XOR of the destination with the scaled source.
    case 10:
        if (!sa) {
            return d ^ P(l, s);
        }
        return pair ? d ^ (s * Wt(P(l, aS)) / 256) : d ^ M(aS, P(l, s));
    // The weight comes from the destination's opacity aD instead of the source's.
    default: { // 11, onto opaque
        if (!sa) {
            int e = P(l, aD);
            return pair ? Mix(Wt(e), s, d) : Over(e, s, d);
        }
        if (pair) {
            return Mix(Wt(P(l, aS) * (256 - Wt(dT)) / 256), s, d);
        }
        return Over(P(l, M(aD, aS)), s, d);
    }
    }
}

// Operation 11 keeps the destination T; otherwise 0x10 sums the two opacities (sT and dT of 128
// give 254, so T 1) and 0x20 keeps aD minus aS.
inline int RefT(uint32_t index, int sT, int dT) {
    int aS = 255 - sT, aD = 255 - dT;
    if ((index & 15) == 11) {
        return dT;
    }
    switch (index & 0x30) {
    case 0x00:
        return sT;
    case 0x10:
        return 255 - std::min(255, aS + aD);
    case 0x20:
        return 255 - std::max(0, aD - aS);
    default:
        return dT;
    }
}

inline RefPixel RefBlend(const RefSetup& k, bool pair, const uint8_t* s, const uint8_t* d,
                         const uint8_t* rule) {
    RefPixel out{};
    for (int c = 0; c < 3; ++c) {
        // Each colour channel is masked by its own byte of the prepared mask; T is never masked.
        int sc = s[c] & int((k.mask >> (8 * c)) & 0xFF);
        out.c[c] = uint8_t(RefChannel(k, pair, sc, d[c], s[3], d[3], rule ? rule[0] : 0));
    }
    out.c[3] = uint8_t(RefT(k.index, s[3], d[3]));
    return out;
}

// The operations Blt has a routine for; for any other index it returns 0 and draws nothing.
inline bool RefHasRoutine(uint32_t index) {
    uint32_t op = index & 15;
    return op <= 5 || op == 10 || op == 11;
}

} // namespace velmor::DxDraw::testing
