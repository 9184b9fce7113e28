// The message box for the times the window cannot draw its own: before the window and its
// renderer exist and after they are gone.
#pragma once

#include <string_view>

struct SDL_Window;

namespace velmor {

// Writes the box as a line on standard error and shows SDL's own box where the desktop
// offers one, over `parent` when there is one. Returns the button chosen; the default
// button of `flags` when there is no box to choose in, the answer of Escape when the
// box was closed without a choice, and MessageBoxView::QuitAnswer without showing a box once
// a signal has told the program to end.
int SystemMessageBox(SDL_Window* parent, std::u16string_view text, std::u16string_view caption,
                     unsigned flags);

} // namespace velmor
