// Where the text of the game goes besides the screen, as the reading aids of the settings
// say: each message appended to the text log (one UTF-8 line, flushed at once, so that a
// dictionary tool reading the file follows the game) or copied to the clipboard, and the
// messages, choices, menus and notices spoken through the platform's speech service.
// The session holds one; main thread only.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace velmor {

class TextOutlets {
public:
    // The box that tells the player once that there is no speech service.
    static constexpr std::u16string_view kNoSpeechNotice =
        u"読み上げサービス（speech-dispatcher）に接続できません。読み上げなしで続けます。";

    // Appends each later message to the file at `path`, made when missing; false when it
    // cannot be opened (a debug line says why). An empty path closes the log.
    bool OpenLog(const std::string& path);
    bool HasLog() const { return m_log != nullptr; }

    // A message appears, its names in place; `voiced` when the game plays a voice with it.
    void Message(std::u16string_view message, bool voiced);
    // Speaks something else the player meets (a choice's lit item, a route, a title item, a
    // notice or a question) while self-voicing is on.
    void Say(std::u16string_view utterance);
    // The player goes on: what is still being spoken stops.
    void Hush();
    // Connects to the speech service when self-voicing is on and leaves it when it is off.
    // A service that is missing is told once (a debug line and a notice), until the player
    // turns self-voicing on again; the game goes on silent.
    void ApplySelfVoicing();
    // Self-voicing was turned on by the player: a service missing before is tried again.
    void SelfVoicingTurnedOn();

private:
    bool SpeechReady();

    struct CloseFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, CloseFile> m_log;
    bool m_speechOpen = false;
    bool m_speechMissing = false; // told; silent until the player turns it on again
};

} // namespace velmor
