/*
 * Default button handling, control lookup by id, and slider moves: MoveSlider finds the control,
 * computes its new position with MovedSliderPosition, stores it and only then calls the dialog's
 * OnChange.
 */
#include "platform/DialogModel.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velmor {

void DialogModel::OnCommand(int id) {
    if (id == kDialogOk || id == kDialogCancel) {
        End(id);
    }
}

DialogControl* DialogModel::Control(int id) {
    // A linear scan; when ids repeat, the first control in shown order wins.
    for (DialogControl& control : controls) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

DialogControl& DialogModel::Must(int id) {
    DialogControl* control = Control(id);
    if (!control) {
        throw std::out_of_range("dialog control " + std::to_string(id) + " does not exist");
    }
    return *control;
}

DialogControl& DialogModel::Add(DialogControl control) {
    // The returned reference points into the vector, so a later Add that grows it can leave the
    // reference dangling.
    controls.push_back(std::move(control));
    return controls.back();
}

int MovedSliderPosition(const DialogControl& slider, SliderMove move) {
    int position = slider.value;
    switch (move) {
    case SliderMove::LineUp:
        position -= slider.lineStep;
        break;
    case SliderMove::LineDown:
        position += slider.lineStep;
        break;
    case SliderMove::PageUp:
        position -= slider.pageStep;
        break;
    case SliderMove::PageDown:
        position += slider.pageStep;
        break;
    case SliderMove::Top:
        position = slider.min;
        break;
    case SliderMove::Bottom:
        position = slider.max;
        break;
    }
    // Clamping to max(min, max) keeps std::clamp's bounds ordered when max is below min, and the
    // result is then min. For example, value 5, pageStep 3, min 0 and max 6 with PageDown gives 8,
    // which is clamped to 6.
    return std::clamp(position, slider.min, std::max(slider.min, slider.max));
}

bool MoveSlider(DialogModel& dialog, int id, SliderMove move) {
    DialogControl* slider = dialog.Control(id);
    if (!slider || slider->kind != DialogControl::Kind::Slider || !slider->enabled) {
        return false;
    }
    int position = MovedSliderPosition(*slider, move);
    // No OnChange is sent when the position stays the same, for example LineUp at min.
    if (position == slider->value) {
        return false;
    }
    slider->value = position;
    dialog.OnChange(id);
    return true;
}

} // namespace velmor
