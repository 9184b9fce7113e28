/*
 * Shows a message box through SDL's native dialog, used when the window cannot draw its own box.
 * The text is always echoed to standard error first. Once a quit signal has come, no box is shown
 * and the quit answer is returned. Otherwise the box's buttons are built from MessageBoxView, so
 * Return picks the default button and Escape picks the dismiss answer. A box that is closed
 * without a choice, or that SDL cannot show, still yields a usable answer.
 */
#include "platform/sdl/SystemMessageBox.h"

#include "lib/Text.h"
#include "platform/Host.h"
#include "platform/Platform.h"
#include "platform/sdl/MessageBoxView.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velmor {

namespace {

Uint32 SdlBoxFlags(unsigned flags) {
    // Only the icon bits choose the box's kind; anything other than error or warning is shown as
    // information.
    switch (flags & mb::kIconMask) {
    case mb::kIconError:
        return SDL_MESSAGEBOX_ERROR;
    case mb::kIconWarning:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

} // namespace

int SystemMessageBox(SDL_Window* parent, std::u16string_view text, std::u16string_view caption,
                     unsigned flags) {
    std::string body = Utf16ToUtf8(text), title = Utf16ToUtf8(caption);
    std::fprintf(stderr, "velmor: %s: %s\n", title.c_str(), body.c_str());
    if (QuitSignalled()) {
        // The desktop's box runs a loop of its own that no signal ends: the program that is
        // told to end shows none, and standard error keeps the text.
        return MessageBoxView::QuitAnswer(flags);
    }
    int answer = DefaultButton(flags);
    std::vector<int> ids = MessageBoxView::Buttons(flags);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (int id : ids) {
        // A single button can carry both the Return and the Escape default flags.
        Uint32 buttonFlags = id == answer ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        if (id == MessageBoxView::DismissAnswer(flags)) {
            buttonFlags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        buttons.push_back({buttonFlags, id, MessageBoxView::ButtonCaption(id)});
    }
    // The title and body pointers refer to the local strings, which live until the dialog has
    // returned.
    SDL_MessageBoxData data{SdlBoxFlags(flags) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                            parent,
                            title.c_str(),
                            body.c_str(),
                            static_cast<int>(buttons.size()),
                            buttons.data(),
                            nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) == 0) {
        // SDL sets -1 when the box is closed without pressing a button, and that case is handled
        // below.
        if (chosen > 0) {
            return chosen;
        }
        int dismissed = MessageBoxView::DismissAnswer(flags);
        // When the flags define no dismiss answer (0), the default button is used instead.
        return dismissed ? dismissed : answer;
    }
    return answer;
}

} // namespace velmor
