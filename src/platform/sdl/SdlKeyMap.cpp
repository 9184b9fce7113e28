#include "platform/sdl/SdlKeyMap.h"

#include "platform/UsageKeyMap.h"

#include <SDL.h>

#include <iterator>
#include <vector>

namespace velmor {

namespace {

// SDL numbers the keys of the USB keyboard page by their usage ids, so the plain table
// serves its scancodes below usage::kCount.
static_assert(SDL_SCANCODE_A == usage::kA && SDL_SCANCODE_Z == usage::kZ &&
              SDL_SCANCODE_1 == usage::k1 && SDL_SCANCODE_RETURN == usage::kEnter &&
              SDL_SCANCODE_ESCAPE == usage::kEscape && SDL_SCANCODE_F1 == usage::kF1 &&
              SDL_SCANCODE_F12 == usage::kF12 && SDL_SCANCODE_UP == usage::kUp &&
              SDL_SCANCODE_KP_ENTER == usage::kKeypadEnter &&
              SDL_SCANCODE_INTERNATIONAL1 == usage::kInternational1 &&
              SDL_SCANCODE_LCTRL == usage::kLeftCtrl && SDL_SCANCODE_RGUI == usage::kRightGui);

// The media and browser keys belong to other pages of the USB tables, which SDL numbers
// on from 258 in an order of its own.
constexpr KeyMapEntry kOtherPages[] = {
    {SDL_SCANCODE_AUDIOPREV, 0x90},   {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0},   {SDL_SCANCODE_CALCULATOR, 0xA1},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2},   {SDL_SCANCODE_AUDIOSTOP, 0xA4},
    {SDL_SCANCODE_AC_HOME, 0xB2},     {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5},   {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
    {SDL_SCANCODE_AC_REFRESH, 0xE7},  {SDL_SCANCODE_AC_STOP, 0xE8},
    {SDL_SCANCODE_AC_FORWARD, 0xE9},  {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB},    {SDL_SCANCODE_MAIL, 0xEC},
    {SDL_SCANCODE_MEDIASELECT, 0xED},
};

constexpr bool BeyondTheKeyboardPage() {
    for (const KeyMapEntry& e : kOtherPages) {
        if (e.scancode < usage::kCount) {
            return false;
        }
    }
    return true;
}
static_assert(BeyondTheKeyboardPage());

} // namespace

std::span<const KeyMapEntry> KeyMapTable() {
    static const std::vector<KeyMapEntry> table = [] {
        std::vector<KeyMapEntry> all;
        for (const UsageKeyEntry& e : UsageKeyTable()) {
            all.push_back({e.usage, e.key});
        }
        all.insert(all.end(), std::begin(kOtherPages), std::end(kOtherPages));
        return all;
    }();
    return table;
}

int DeviceKeyOf(int scancode) {
    if (scancode < usage::kCount) {
        return DeviceKeyOfUsage(scancode);
    }
    for (const KeyMapEntry& e : kOtherPages) {
        if (e.scancode == scancode) {
            return e.key;
        }
    }
    return 0;
}

int ScancodeFromName(const char* name) {
    return SDL_GetScancodeFromName(name);
}

unsigned KeymodFromSdl(unsigned sdlMods) {
    unsigned mods = 0;
    mods |= (sdlMods & KMOD_SHIFT) ? keymod::kShift : 0;
    mods |= (sdlMods & KMOD_CTRL) ? keymod::kCtrl : 0;
    mods |= (sdlMods & KMOD_ALT) ? keymod::kAlt : 0;
    return mods;
}

// Both Enter keys are one accelerator key, as both send the same virtual key on the
// system the game came from.
int AcceleratorKeyOf(int scancode, int keycode) {
    if (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) {
        return accelkey::kEnter;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return accelkey::kF1 + (scancode - SDL_SCANCODE_F1);
    }
    if (keycode >= SDLK_a && keycode <= SDLK_z) {
        return 'A' + (keycode - SDLK_a);
    }
    if (keycode >= SDLK_0 && keycode <= SDLK_9) {
        return keycode;
    }
    return 0;
}

} // namespace velmor
