#include "platform/sdl/SdlPlatform.h"

namespace velmor {

// FIXME: the window backend is being built; until then there is none.
std::unique_ptr<Platform> MakeSdlPlatform(std::string& error) {
    error = "the window backend is not built yet; run with --headless (see --help)";
    return nullptr;
}

} // namespace velmor
