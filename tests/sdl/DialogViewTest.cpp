// Dialogs of the SDL backend driven with the mouse, as a player drives them.
#include "SdlTestWindow.h"

#include "platform/DialogModel.h"
#include "platform/sdl/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velmor::sdltest {
namespace {

using Ev = SyntheticEvents;

class ChoiceDialog : public DialogModel {
public:
    void OnOpen() override {
        caption = u"ドライバの選択";
        DialogControl& combo = Add({});
        combo.kind = DialogControl::Kind::Combo;
        combo.id = 1000;
        combo.items = {u"direct3d", u"opengl", u"software"};
        combo.value = 2;
        DialogControl& ok = Add({});
        ok.kind = DialogControl::Kind::Button;
        ok.id = kDialogOk;
        ok.text = u"OK";
    }
    void OnCommand(int id) override { End(id == kDialogOk ? Control(1000)->value : -1); }
};

class DialogViewTest : public SdlWindowTest {
protected:
    // The control `id` (or its item `item`) as the last frame drew it; null when it was
    // not drawn.
    const DrawnControl* Drawn(int id, int item = -1) {
        const DialogView* dialog = platform->TopDialog();
        if (!dialog) {
            return nullptr;
        }
        for (const DrawnControl& c : dialog->Drawn()) {
            if (c.id == id && c.item == item) {
                return &c;
            }
        }
        return nullptr;
    }

    // Runs `steps` one a frame of the dialog's loop, each after the previous frame was
    // drawn; a step returns false to be tried again on the next frame.
    int Run(DialogModel& dialog, std::vector<std::function<bool()>> steps) {
        size_t next = 0;
        int frames = 0;
        platform->SetModalFrameHook([&] {
            if (++frames > 200) {
                ADD_FAILURE() << "step " << next << " never happened";
                Ev::WindowEvent(Ev::Window::Close); // cancels the dialog
            } else if (next < steps.size() && steps[next]()) {
                ++next;
            }
        });
        int result = platform->RunDialog(dialog);
        platform->SetModalFrameHook(nullptr);
        EXPECT_EQ(next, steps.size());
        return result;
    }
};

// A click: down in one frame (at the middle of what `find` gives), up in the next, as
// a hand would.
// ImGui places a window that sizes itself only after its first frame, so the press
// waits until the control has stood still for a frame.
struct Click {
    int x = 0, y = 0;
    std::function<bool()> Down(std::function<const DrawnControl*()> find) {
        return [this, find] {
            const DrawnControl* c = find();
            if (!c) {
                return false;
            }
            int cx = static_cast<int>((c->left + c->right) / 2);
            int cy = static_cast<int>((c->top + c->bottom) / 2);
            if (cx != x || cy != y) {
                x = cx, y = cy;
                return false;
            }
            Ev::Motion(x, y);
            Ev::Button(0, true, x, y);
            return true;
        };
    }
    std::function<bool()> Up() {
        return [this] {
            Ev::Button(0, false, x, y);
            return true;
        };
    }
};

TEST_F(DialogViewTest, TheDropDownOpensWithTheMouseAndTakesTheClickedItem) {
    ChoiceDialog dialog;
    Click click;
    auto listShown = [this] { return Drawn(1000, 0) != nullptr; };
    auto listStillShown = [this] {
        EXPECT_NE(Drawn(1000, 0), nullptr) << "the list closed by itself";
        return true;
    };
    int result = Run(dialog, {
                                 click.Down([this] { return Drawn(1000); }),
                                 click.Up(),
                                 listShown,
                                 listStillShown,
                                 listStillShown,
                                 click.Down([this] { return Drawn(1000, 1); }),
                                 click.Up(),
                                 [this] { return Drawn(1000, 1) == nullptr; },
                                 click.Down([this] { return Drawn(kDialogOk); }),
                                 click.Up(),
                             });
    EXPECT_EQ(result, 1); // "opengl"
}

} // namespace
} // namespace velmor::sdltest
