// The end of a page: the page is marked as read, and the game waits for the player —
// unless skipping or auto mode carries it on — with the icon blinking and the window's
// buttons at hand (history, skip, auto, quick save, quick load), and the wheel turned up
// opening the backlog or stepping back as the settings say. Also the switches of the
// reading modes that the choices share.
#pragma once

#include <cstdint>

namespace velmor {

class GameScreen;
class GameSession;
class MessageWindow;
struct PlayState;

// The skip state (0 off, 1 the skip button, 2 Ctrl held) and auto mode of `play`, traced
// when they change.
void SetSkipState(PlayState& play, int state);
void SetAutoMode(PlayState& play, bool on);
// At a choice, when the settings ask for it (TextSkip2): skipping ends, or else auto
// mode, and its button on the session's screen goes back to rest.
void LeaveReadingModesAtChoice(GameSession& session);

// The message window's skip button for the page that begins, by the rule its wait will
// follow: hidden when skipping would stop at `nextPage` (the page after it) anyway, because
// the settings stop skipping at unread pages and the player has not read that one.
void ShowSkipButton(const GameSession& session, MessageWindow& window, int32_t nextPage);

// The page wait on `screen` of a page break whose page is `page` (the page that follows
// it). With `marksPage` the page that ends is marked as read (a scene replay's end marks
// nothing). Steps frames; may raise what a frame raises.
void RunPageWait(GameSession& session, GameScreen& screen, int32_t page, bool marksPage);

} // namespace velmor
