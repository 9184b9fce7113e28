// A modal dialog as data: its caption and controls by id, and the dialog's own
// behaviour in small overridable steps. Tests drive a model directly; the SDL backend
// shows it with ImGui; the headless backend plays it from the replay. The backends only
// read and set control values and report button presses: what a dialog does stays in
// its model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

// Ids the backends use for the two standard buttons.
constexpr int kDialogOk = 1;     // IDOK
constexpr int kDialogCancel = 2; // IDCANCEL: also the window's close button and Escape

struct DialogControl {
    enum class Kind {
        Label,   // static text
        Button,  // pressing calls OnCommand(id)
        Check,   // value 0 or 1
        Radio,   // value 0 or 1; radios of one group share `group`
        Slider,  // value in min..max
        Combo,   // drop-down list: items, value = selected index or -1
        List,    // list box: items, value = selected index or -1
        Edit,    // text; at most `limit` characters when limit > 0
        Colour,  // a filled sample: value = 0x00RRGGBB
        Picture, // `pixels`: width × height colours 0x00RRGGBB, rows top down
        Key,     // a key field: value = a device key number (0: none), text = its name;
                 // the next bindable key or button pressed while it has the focus
    } kind = Kind::Label;
    int id = 0;
    std::u16string text; // caption of a label, button, check or radio; an edit's text
    std::vector<std::u16string> items;
    int value = 0;
    int min = 0;
    int max = 0;
    int group = 0;
    int limit = 0;
    bool enabled = true;
    // A slider's steps: the arrow keys and the wheel move it by `lineStep`, Page Up and
    // Page Down by `pageStep` (none when 0), Home and End to `min` and `max`.
    int lineStep = 1;
    int pageStep = 0;
    // A vertical slider has `min` at its top, as a vertical trackbar has; a horizontal
    // one has it at the left.
    bool vertical = false;
    // A caption over the list box that follows it: the character of the list's lines
    // (fixed-pitch columns) it stands above; captions of one list share a row. -1: none.
    int column = -1;
    // Drawn on the row of the control before it (short choices side by side).
    bool sameRow = false;
    // A picture's size in pixels and its colours; the dialog replaces them as it likes.
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// How the player moves a slider besides dragging it. The "up" moves go towards `min`
// (the left or the top end), as Left, Up and Page Up move a trackbar; Top is Home and
// Bottom is End.
enum class SliderMove { LineUp, LineDown, PageUp, PageDown, Top, Bottom };

// The position `slider` takes by `move`, kept within min..max.
int MovedSliderPosition(const DialogControl& slider, SliderMove move);

class DialogModel {
public:
    virtual ~DialogModel() = default;

    // Called once before the dialog shows: fill the controls.
    virtual void OnOpen() {}
    // A button was pressed. The default ends the dialog with the button's id for OK and
    // cancel and does nothing for other buttons.
    virtual void OnCommand(int id);
    // The value or text of control `id` was changed by the user.
    virtual void OnChange(int id) { (void)id; }
    // Edit box `id` took (`focused`) or lost the keyboard.
    virtual void OnFocus(int id, bool focused) { (void)id, (void)focused; }
    // A line of list `id` was double-clicked; it is the list's value by then.
    virtual void OnDoubleClick(int id) { (void)id; }

    // Ends the dialog with `result`; the backend closes it after the current step.
    void End(int result) {
        m_ended = true;
        m_result = result;
    }
    bool Ended() const { return m_ended; }
    int Result() const { return m_result; }

    // The control with `id`; none when there is none.
    DialogControl* Control(int id);
    DialogControl& Add(DialogControl control);

    std::u16string caption;
    std::vector<DialogControl> controls; // in the order they are shown
    int defaultButton = kDialogOk;       // the button Enter presses

protected:
    // A control the dialog made itself; its id must be one of the dialog's.
    DialogControl& Must(int id);

private:
    bool m_ended = false;
    int m_result = kDialogCancel;
};

// Moves slider `id` of `dialog` as the player would and tells the dialog when its
// position changed; false when it did not (already at that end, or no such slider).
bool MoveSlider(DialogModel& dialog, int id, SliderMove move);

} // namespace velmor
