// The SDL backend: a real window with a menu bar, presentation, keyboard and mouse,
// message boxes and dialogs.
#pragma once

#include "platform/Platform.h"

#include <memory>
#include <string>

namespace velmor {

// Starts SDL's video and events. None when that fails (no display): `error` says why.
std::unique_ptr<Platform> MakeSdlPlatform(std::string& error);

} // namespace velmor
