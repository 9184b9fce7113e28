// The two small boxes of the game over everything else: a notice that goes by itself
// ("セーブしました") and a yes/no question, both on a panel of the system image.
#pragma once

#include "lib/WinTypes.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmor {

class GameSession;

// Shows `text` over the session's root until no input is held and then for `milliseconds`,
// which a click or a decide or cancel key cuts short. Steps frames; may raise what a frame
// raises.
void ShowNotice(GameSession& session, std::u16string_view text, int32_t milliseconds);
// Asks `text` with "はい" and "いいえ", chosen with the mouse; true for "はい".
bool AskYesNo(GameSession& session, std::u16string_view text);
// The panels the notice and the question take from the system image.
std::vector<RECT> NoticeAtlasCells();

// The width of `text` in display units: 1 for each ASCII and half-width katakana
// character, 2 for every other (a surrogate pair is one character). A text is 16 pixels
// a unit in the boxes' and the choices' font.
int32_t DisplayWidth(std::u16string_view text);

} // namespace velmor
