// Dialog 118, "変数一覧": a list of lines in the fixed-pitch face, and OK. The debug
// window shows every variable in it, or the scenes unlocked for replay.
#pragma once

#include "platform/DialogModel.h"

#include <string>
#include <vector>

namespace velmor {

namespace TextScript {
class VariableStore;
}
class NameList;

class VariableList : public DialogModel {
public:
    static constexpr int kList = 1071;

    VariableList(std::u16string title, std::vector<std::u16string> lines);

    void OnOpen() override;

private:
    std::vector<std::u16string> m_lines;
};

// "%8s : %d" for every variable of `store`, in store order: the name right-aligned.
std::vector<std::u16string> VariableLines(const TextScript::VariableStore& store);

// The variable list over `store`, and the list of the unlocked scenes.
VariableList MakeVariableList(const TextScript::VariableStore& store);
VariableList MakeSceneFlagList(const NameList& scenes);

} // namespace velmor
