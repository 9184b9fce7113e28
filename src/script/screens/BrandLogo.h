// The brand logo the game opens with: the maker's picture fades in, holds five seconds
// and fades out, over everything else. A left click shows it whole at once during the
// fade-in and takes it away at once during the fade-out; any click ends the hold.
#pragma once

#include <string_view>

namespace velmor {

constexpr std::u16string_view kBrandPicture = u"brand";

struct GameHooks;

// Shows kBrandPicture of the hooks' script archive in their root group (a missing picture is the
// picture loader's engine error). Steps frames; the logo is gone when it returns, also when
// a frame raises.
void ShowBrandLogo(const GameHooks& hooks);

} // namespace velmor
