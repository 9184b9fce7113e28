// A window of the SDL backend under SDL's dummy video driver and software renderer,
// so the tests run without a display.
#pragma once

#include "platform/AcceleratorTable.h"
#include "platform/DialogModel.h"
#include "platform/MenuModel.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmor::sdltest {

inline void UseDummyDisplay() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
}

// Adds the "OK" button that ends `dialog` with kDialogOk.
inline void AddOkButton(DialogModel& dialog) {
    DialogControl& ok = dialog.Add({});
    ok.kind = DialogControl::Kind::Button;
    ok.id = kDialogOk;
    ok.text = u"OK";
}

inline MenuItem Item(int command, std::u16string text) {
    MenuItem item;
    item.command = command;
    item.text = std::move(text);
    return item;
}

inline MenuItem Menu(std::u16string text, std::vector<MenuItem> items) {
    MenuItem menu = Item(0, std::move(text));
    menu.items = std::move(items);
    return menu;
}

// A menu like the game's: the system menu with a radio group and the scenario menu.
inline MenuModel MakeMenu() {
    MenuItem separator;
    separator.separator = true;
    MenuModel menu;
    menu.TopLevel() = {
        Menu(u"システム", {Menu(u"描画速度", {Item(40004, u"通常"), Item(40005, u"２倍速"),
                                              Item(40006, u"４倍速")}),
                           separator, Item(40000, u"終了(&X)")}),
        Menu(u"シナリオ", {Item(40003, u"タイトルに戻る(&X)"), Item(40011, u"ロードする(&L)")}),
    };
    return menu;
}

// The game's accelerators: Alt+Enter, F10 and Ctrl+Z.
inline AcceleratorTable MakeAccelerators() {
    AcceleratorTable table;
    table.Add(accelkey::kEnter, keymod::kAlt, 40001);
    table.Add(accelkey::kF1 + 9, 0, 40002);
    table.Add('Z', keymod::kCtrl, 40012);
    return table;
}

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseDummyDisplay();
        std::string error;
        platform = SdlPlatform::Create(error);
        ASSERT_TRUE(platform) << error;
        ASSERT_TRUE(
            platform->CreateMainWindow(u"ヴェルモア 体験版", 800, 600, &menu, &accelerators));
        ASSERT_EQ(platform->InitDisplay(false, nullptr), 0);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            platform->PollEvents();
            platform->ShowFrame();
        }
    }

    std::vector<WindowMessage> Messages() {
        std::vector<WindowMessage> out;
        WindowMessage m;
        while (platform->NextMessage(m)) {
            out.push_back(m);
        }
        return out;
    }

    std::vector<int> Commands() {
        std::vector<int> out;
        for (const WindowMessage& m : Messages()) {
            if (m.kind == WindowMessage::Kind::Command) {
                out.push_back(m.value);
            }
        }
        return out;
    }

    RawInput Input() {
        RawInput in;
        platform->ReadInput(in);
        return in;
    }

    MenuModel menu = MakeMenu();
    AcceleratorTable accelerators = MakeAccelerators();
    std::unique_ptr<SdlPlatform> platform;
};

// A window with a dialog driven frame by frame.
class SdlDialogTest : public SdlWindowTest {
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
                SyntheticEvents::WindowEvent(SyntheticEvents::Window::Close); // cancels it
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

} // namespace velmor::sdltest
