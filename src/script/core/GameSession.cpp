/*
 * Builds the session with its save file in the data folder and takes the configuration, seeding
 * the player's names from it. It also keeps one pending debug jump, which TakeJump hands out once.
 */
#include "script/core/GameSession.h"

#include "lib/Text.h"
#include "script/core/ScriptTrace.h"

#include <utility>

namespace velmor {

GameSession::GameSession(std::string dataFolder)
    : m_dataFolder(std::move(dataFolder)), m_saves(m_dataFolder) {}

void GameSession::TakeConfig(SystemConfig taken) {
    config = std::move(taken);
    // SetName cuts each default name to kNameChars characters.
    records.SetName(0, config.firstName);
    records.SetName(1, config.lastName);
}

void GameSession::RequestJump(std::u16string label) {
    m_jumpLabel = std::move(label);
    m_jumpPending = true;
}

bool GameSession::TakeJump(std::u16string& label) {
    if (!m_jumpPending) {
        return false;
    }
    label = std::move(m_jumpLabel);
    // Clears the moved-from label and the flag, so a second TakeJump returns false.
    ForgetJump();
    TraceEvent("jump", Utf16ToUtf8(label));
    return true;
}

void GameSession::ForgetJump() {
    m_jumpPending = false;
    m_jumpLabel.clear();
}

} // namespace velmor
