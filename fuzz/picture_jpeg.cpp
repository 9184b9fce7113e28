// The picture "p.jpg" through LoadPicture (see PictureFuzz.h).
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return velmor::fuzz::FuzzPicture(data, size, ".jpg");
}
