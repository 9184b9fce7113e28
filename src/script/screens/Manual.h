// The manual: four pages shown one at a time with buttons for the previous and the next
// page, which wrap around, and one that closes it (as a right click does). The title's
// first item and the window menu's "マニュアル" open it.
#pragma once

#include "lib/WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class GameSession;

class Manual {
public:
    static constexpr int kPages = 4;
    enum Button { kPrevious, kNext, kClose, kButtonCount };
    static constexpr int32_t kButtonSize = 48;
    static constexpr int32_t kButtonY = 533;
    static constexpr int32_t kButtonX[kButtonCount] = {561, 635, 709};

    // The page shown after `page` when `button` (kPrevious or kNext) is clicked.
    static int Turn(int page, int button);
    // The buttons' atlas "title/rm_parts" and the cells taken from it, normal and lit.
    static constexpr std::u16string_view kParts = u"title/rm_parts";
    static std::vector<RECT> PartsCells();
    // The picture of page `page` (from 0): "title/rm_base1" …
    static std::u16string PagePicture(int page);

    explicit Manual(GameSession& session) : m_session(session) {}

    // Shows the manual until the player closes it.
    void Run();

private:
    GameSession& m_session;
};

void ShowManual(GameSession& session);

} // namespace velmor
