// The nested loops of the window's boxes and dialogs when an error passes through them.
#include "SdlTestWindow.h"

#include "platform/DialogModel.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace velmor::sdltest {
namespace {

using Ev = SyntheticEvents;

// A dialog whose OK raises, as the save dialog's does when the save file cannot be written;
// `beforeError` runs first (a box it opens, say).
class FailingDialog : public DialogModel {
public:
    void OnOpen() override {
        caption = u"セーブ";
        AddOkButton(*this);
    }
    void OnCommand(int id) override {
        if (id != kDialogOk) {
            DialogModel::OnCommand(id);
            return;
        }
        if (beforeError) {
            beforeError();
        }
        throw std::runtime_error("the save file cannot be written");
    }
    std::function<void()> beforeError;
};

using ModalStackTest = SdlWindowTest;

// An error raised in a dialog's handler, or in a box the handler opened over it, reaches
// the caller with no view left open: the next frame draws no freed view, and the next box
// and dialog run as before.
TEST_F(ModalStackTest, AnErrorInsideADialogLeavesNoViewOpen) {
    const int enter = ScancodeFromName("Return");
    for (bool fromBox : {false, true}) {
        SCOPED_TRACE(fromBox ? "raised in a box over the dialog" : "raised by the dialog's OK");
        FailingDialog dialog;
        int frames = 0;
        platform->SetModalFrameHook([&] {
            if (++frames == 3) {
                Ev::Stroke(enter); // OK
            }
        });
        if (fromBox) {
            dialog.beforeError = [&] {
                platform->SetModalFrameHook([] { throw std::runtime_error("the box failed"); });
                platform->MessageBox(u"上書きしますか？", u"確認", mb::kYesNo);
            };
        }
        EXPECT_THROW(platform->RunDialog(dialog), std::runtime_error);
        platform->SetModalFrameHook(nullptr);
        EXPECT_FALSE(platform->TopDialog());
        Frames(2);

        Ev::StrokeAfter(ScancodeFromName("Escape"), 100);
        EXPECT_EQ(platform->MessageBox(u"終了してもよろしいですか？", u"終了", mb::kYesNo), IDNO);
        DialogModel next;
        DialogControl& ok = next.Add({});
        ok.kind = DialogControl::Kind::Button;
        ok.id = kDialogOk;
        Ev::StrokeAfter(enter, 100);
        EXPECT_EQ(platform->RunDialog(next), kDialogOk);
        EXPECT_FALSE(platform->TopDialog());
    }
}

} // namespace
} // namespace velmor::sdltest
