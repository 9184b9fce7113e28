#include "platform/DialogModel.h"

namespace velmor {

void DialogModel::OnCommand(int id) {
    if (id == kDialogOk || id == kDialogCancel) {
        End(id);
    }
}

DialogControl* DialogModel::Control(int id) {
    for (DialogControl& control : controls) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

DialogControl& DialogModel::Add(DialogControl control) {
    controls.push_back(std::move(control));
    return controls.back();
}

} // namespace velmor
