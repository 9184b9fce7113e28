// Loading a picture named without extension from an archive: the first of NAME.jpg,
// NAME.tif, NAME.png and NAME.bmp that the archive holds becomes a 32-bit surface.
#pragma once

#include "archive/IArchive.h"
#include "dxdraw/DxSurface32.h"

#include <string_view>

namespace velmor::DxDraw {

// The picture as a new surface, or null when no candidate exists and `optional` is set.
// Raises an ExceptionHandleT when no candidate exists (not optional) or the file found
// does not decode.
ComPtr<DxSurface32> LoadPicture(IArchive* archive, std::u16string_view name, int optional);

// A BMP or PNG member through the surface's own loader; raises an ExceptionHandleT when
// the member is missing or does not decode.
ComPtr<DxSurface32> LoadSurfaceArchive_Dx(IArchive* archive, std::u16string_view name);

} // namespace velmor::DxDraw
