// Dialog 102: the player picks the display driver before the display starts (the
// "--SELDRIVER" switch).
#pragma once

#include "platform/DialogModel.h"

#include <string>
#include <vector>

namespace velmor {

class DriverDialog : public DialogModel {
public:
    static constexpr int kDriverList = 1000; // the combo box of driver descriptions

    explicit DriverDialog(std::vector<std::u16string> descriptions);

    // Lists every driver in order and selects the first.
    void OnOpen() override;
    // "OK" ends with the selected index, "ｷｬﾝｾﾙ" (and closing) with -1.
    void OnCommand(int id) override;

private:
    std::vector<std::u16string> m_descriptions;
};

// Runs dialog 102 on the platform: the index of the chosen driver, or -1.
int ChooseDisplayDriver(const std::vector<std::u16string>& descriptions);

} // namespace velmor
