// A platform for the dialog tests: its message boxes answer from a list and keep what
// they said, and its dialogs open and are then played by a function of the test, as a
// player would play them; a dialog the function leaves open is cancelled.
#pragma once

#include "../../act/FakePlatform.h"
#include "platform/DialogModel.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace velmor::test {

class DialogTestPlatform : public FakePlatform {
public:
    struct Box {
        std::u16string text;
        std::u16string caption;
        unsigned flags = 0;
    };

    int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) override {
        said.push_back({std::u16string(text), std::u16string(caption), flags});
        if (answers.empty()) {
            return DefaultButton(flags);
        }
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int RunDialog(DialogModel& dialog) override {
        opened.push_back(dialog.caption);
        dialog.OnOpen();
        if (play && !dialog.Ended()) { // as the backends do, a dialog that ended opening shows not
            play(dialog);
        }
        if (!dialog.Ended()) {
            dialog.OnCommand(kDialogCancel);
        }
        if (!dialog.Ended()) {
            dialog.End(kDialogCancel);
        }
        return dialog.Result();
    }

    std::vector<Box> said;
    std::deque<int> answers;
    std::function<void(DialogModel&)> play;
    std::vector<std::u16string> opened; // the captions of the dialogs run
};

// Installs the platform for the life of a test.
class ScopedDialogPlatform {
public:
    ScopedDialogPlatform() { SetPlatform(&platform); }
    ~ScopedDialogPlatform() { SetPlatform(nullptr); }
    ScopedDialogPlatform(const ScopedDialogPlatform&) = delete;
    ScopedDialogPlatform& operator=(const ScopedDialogPlatform&) = delete;
    DialogTestPlatform platform;
};

// Gives control `id` of `dialog` the value `value` as the player would, and tells it.
inline void SetValue(DialogModel& dialog, int id, int value) {
    DialogControl* c = dialog.Control(id);
    if (c->kind == DialogControl::Kind::Radio) {
        for (DialogControl& other : dialog.controls) {
            if (other.kind == DialogControl::Kind::Radio && other.group == c->group) {
                other.value = 0;
            }
        }
    }
    c->value = value;
    dialog.OnChange(id);
}

inline void SetText(DialogModel& dialog, int id, std::u16string text) {
    dialog.Control(id)->text = std::move(text);
    dialog.OnChange(id);
}

} // namespace velmor::test
