#include "main/Game.h"
#include "main/PendingParts.h"
#include "misc/InputState.h"
#include "platform/InputDevice.h"

namespace velmor {

namespace {
constexpr int kCommandExit = 40000;

// Closing the window asks first; only "yes" ends the game.
void AskToClose() {
    int answer = GetPlatform().MessageBox(u"終了してもよろしいですか？", u"終了",
                                          mb::kYesNo | mb::kIconQuestion | mb::kDefButton2);
    if (answer == IDYES) {
        Game().quit = true;
    }
}
} // namespace

void HandleWindowMessage(const WindowMessage& message) {
    switch (message.kind) {
    case WindowMessage::Kind::Close:
        AskToClose();
        break;
    case WindowMessage::Kind::Activate:
        Game().active = message.value != 0;
        if (Game().active) {
            GetInputDevice().Reacquire(); // keys let go while away must not stay down
        }
        break;
    case WindowMessage::Kind::Character:
        NoteCharacter(static_cast<uint16_t>(message.value & 0xFFFF), message.data);
        break;
    case WindowMessage::Kind::Command:
        if (message.value == kCommandExit) {
            AskToClose();
        } else {
            RunMenuCommand(message.value);
        }
        break;
    case WindowMessage::Kind::Paint:
        break;
    }
}

} // namespace velmor
