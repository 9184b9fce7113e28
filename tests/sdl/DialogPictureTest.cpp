// The SDL dialog view's picture, the double click on a list line and the keyboard focus of
// an edit box, driven with the mouse as a player drives them.
#include "SdlTestWindow.h"

#include "platform/DialogModel.h"
#include "platform/sdl/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velmor::sdltest {
namespace {

using Ev = SyntheticEvents;

// A dialog with three controls: a list of two lines with none chosen, an edit box, and a 140 by
// 105 picture filled with one grey. It records each focus change and ends with the line that was
// double-clicked.
class PictureDialog : public DialogModel {
public:
    static constexpr int kList = 10, kEdit = 11, kPicture = 12;

    void OnOpen() override {
        caption = u"ロード";
        DialogControl& list = Add({});
        list.kind = DialogControl::Kind::List;
        list.id = kList;
        list.items = {u" 01 first", u" 02 second"};
        list.value = -1;
        DialogControl& edit = Add({});
        edit.kind = DialogControl::Kind::Edit;
        edit.id = kEdit;
        DialogControl& picture = Add({});
        picture.kind = DialogControl::Kind::Picture;
        picture.id = kPicture;
        picture.width = 140;
        picture.height = 105;
        // The picture needs one pixel value for each of its 140 × 105 = 14700 points, in the size
        // given just above.
        picture.pixels.assign(140 * 105, 0x808080);
    }
    // Each focus change is appended in the order it is told, so the test can check both the gain
    // and the loss.
    void OnFocus(int id, bool focused) override { focus.emplace_back(id, focused); }
    void OnDoubleClick(int id) override {
        // The line is the list's value by the time its double click is told.
        End(id == kList ? Control(kList)->value : -1);
    }

    // Each pair holds a control id and whether that control gained the focus (true) or lost it
    // (false).
    std::vector<std::pair<int, bool>> focus;
};

class DialogPictureTest : public SdlDialogTest {
protected:
    // A press and a release at the middle of control `id` (or its item), once the control
    // has stood still for a frame.
    std::vector<std::function<bool()>> Click(int id, int item = -1) {
        // Both steps share this point, so the release lands where the press did. It starts at (-1,
        // -1), so the first call always records the middle and returns false.
        auto at = std::make_shared<std::pair<int, int>>(-1, -1);
        return {[this, id, item, at] {
                    const DrawnControl* c = Drawn(id, item);
                    if (!c) {
                        return false;
                    }
                    // For example, a line drawn from left 20 to right 160 gives x = 90. The press
                    // waits until two calls in a row find the same middle.
                    std::pair<int, int> middle(int((c->left + c->right) / 2),
                                               int((c->top + c->bottom) / 2));
                    if (middle != *at) {
                        *at = middle;
                        return false;
                    }
                    Ev::Motion(at->first, at->second);
                    Ev::Button(0, true, at->first, at->second);
                    return true;
                },
                [at] {
                    Ev::Button(0, false, at->first, at->second);
                    return true;
                }};
    }
    static void Append(std::vector<std::function<bool()>>& to,
                       const std::vector<std::function<bool()>>& steps) {
        to.insert(to.end(), steps.begin(), steps.end());
    }
};

TEST_F(DialogPictureTest, AnEditBoxTellsItsFocusAndADoubleClickedLineIsTold) {
    PictureDialog dialog;
    std::vector<std::function<bool()>> steps;
    Append(steps, Click(PictureDialog::kEdit));
    // This step returns false until the edit box has told its focus, so the list's clicks come
    // only after that.
    std::function<bool()> focused = [&] { return !dialog.focus.empty(); };
    steps.push_back(focused);
    Append(steps, Click(PictureDialog::kList, 1));
    Append(steps, Click(PictureDialog::kList, 1));
    const int result = Run(dialog, steps);
    EXPECT_EQ(result, 1);
    // The edit box is told it gained the focus, then that it lost it when the list was clicked.
    EXPECT_EQ(dialog.focus, (std::vector<std::pair<int, bool>>{{PictureDialog::kEdit, true},
                                                               {PictureDialog::kEdit, false}}));
}

TEST_F(DialogPictureTest, ThePictureTakesItsSizeInTheDialog) {
    PictureDialog dialog;
    float width = 0, height = 0;
    int result = Run(dialog, {[&] {
                         const DrawnControl* c = Drawn(PictureDialog::kPicture);
                         if (!c) {
                             return false;
                         }
                         width = c->right - c->left;
                         height = c->bottom - c->top;
                         // Closing the window after measuring ends the dialog, which gives
                         // kDialogCancel.
                         Ev::WindowEvent(Ev::Window::Close);
                         return true;
                     }});
    EXPECT_EQ(result, kDialogCancel);
    EXPECT_FLOAT_EQ(width, 140);
    EXPECT_FLOAT_EQ(height, 105);
}

} // namespace
} // namespace velmor::sdltest
