// Encodes canvases into the four picture formats the engine reads, with fixed settings so
// that the same canvas always gives the same bytes.
#pragma once

#include "Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::mksample {

enum class PictureFormat { Jpeg, Png, Tiff, Bmp };

// The file extension the engine's loader tries for the format (".jpg", ".png", ...).
const char* ExtensionOf(PictureFormat format);

// The encoded file, or an empty vector with `error` set when the library refuses.
// JPEG and TIFF drop the alpha channel (the pictures given to them are opaque); PNG and
// BMP (32-bit, bottom-up) keep it.
std::vector<uint8_t> EncodePicture(const Canvas& canvas, PictureFormat format, std::string& error);

} // namespace velmor::mksample
