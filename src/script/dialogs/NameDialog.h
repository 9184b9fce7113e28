// Dialog 116, "主人公名変更": the protagonist's two names, the family name (the marker
// #1 of the messages) and the given name (#2), eight characters each. OK takes them over
// only when neither box is empty.
#pragma once

#include "platform/DialogModel.h"

#include <array>
#include <string>

namespace velmor {

struct GameRecords;

class NameDialog : public DialogModel {
public:
    static constexpr int kFirst = 1061;  // "姓"
    static constexpr int kSecond = 1062; // "名"
    static constexpr int kLimit = 8;     // characters a box takes

    explicit NameDialog(const std::array<std::u16string, 2>& names);

    // Fills the boxes with the names.
    void OnOpen() override;
    // OK ends the dialog only when both boxes hold a name; cancel ends it.
    void OnCommand(int id) override;

    // The names in the boxes.
    std::array<std::u16string, 2> Names();

private:
    std::array<std::u16string, 2> m_names;
};

// Runs dialog 116 over the game's names and keeps what OK confirms; the saves record
// them with the global records at the end of the run.
void OpenNameDialog(GameRecords& records);

} // namespace velmor
