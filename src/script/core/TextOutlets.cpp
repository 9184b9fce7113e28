/*
 * Routes each shown message to three optional outlets in turn: the append-only log file, the
 * clipboard and the speech service. SpeechReady opens the speech connection on first need and
 * records it in m_speechOpen. A failed open sets m_speechMissing, which keeps later calls silent
 * until SelfVoicingTurnedOn clears it.
 */
#include "script/core/TextOutlets.h"

#include "lib/Text.h"
#include "misc/Debug.h"
#include "misc/Settings.h"
#include "platform/Platform.h"
#include "script/core/Utterance.h"

#include <cerrno>
#include <cstring>

namespace velmor {

bool TextOutlets::OpenLog(const std::string& path) {
    // Any previous log closes first, so a failed open leaves no log at all.
    m_log.reset();
    if (path.empty()) {
        return true;
    }
    // Opening in binary append mode keeps the lines of earlier sessions and writes "\n" without
    // translation.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        DebugPrint(u"text log: cannot open '%hs': %hs\n", path, std::strerror(errno));
        return false;
    }
    m_log.reset(file);
    return true;
}

void TextOutlets::Message(std::u16string_view message, bool voiced) {
    const ReadingAids& aids = GetSettings().reading;
    if (m_log) {
        const std::string line = Utf16ToUtf8(LogLine(message)) + "\n";
        // Flushed at once: a tool reading the file sees the line while the page shows.
        if (std::fwrite(line.data(), 1, line.size(), m_log.get()) != line.size() ||
            std::fflush(m_log.get()) != 0) {
            DebugPrint(u"text log: cannot write: %hs\n", std::strerror(errno));
            // After a failed write the log is dropped, so the error is reported once and later
            // messages skip the file.
            m_log.reset();
        }
    }
    if (aids.textClipboard && HasPlatform()) {
        // The clipboard gets the same line as the log, without line breaks.
        GetPlatform().SetClipboardText(LogLine(message));
    }
    if (SpeaksMessage(aids, voiced)) {
        Say(MessageUtterance(message));
    } else {
        Hush(); // the line before must not run on over this one's voice
    }
}

void TextOutlets::Say(std::u16string_view utterance) {
    // SpeechReady is tested last, so no connection is tried for empty text or while self-voicing
    // is off.
    if (GetSettings().reading.selfVoicing && !utterance.empty() && SpeechReady()) {
        GetPlatform().Speak(utterance);
    }
}

void TextOutlets::Hush() {
    // There is nothing to stop when no connection was ever opened.
    if (m_speechOpen && HasPlatform()) {
        GetPlatform().StopSpeech();
    }
}

void TextOutlets::SelfVoicingTurnedOn() {
    m_speechMissing = false;
    ApplySelfVoicing();
}

void TextOutlets::ApplySelfVoicing() {
    if (GetSettings().reading.selfVoicing) {
        // Opens the connection now, so a missing service is reported when the setting is applied
        // rather than at the next message.
        SpeechReady();
    } else if (m_speechOpen) {
        GetPlatform().CloseSpeech();
        m_speechOpen = false;
    }
}

bool TextOutlets::SpeechReady() {
    if (m_speechOpen) {
        return true;
    }
    if (m_speechMissing || !HasPlatform()) {
        return false;
    }
    std::string why;
    if (GetPlatform().OpenSpeech(why)) {
        m_speechOpen = true;
        return true;
    }
    // Marked missing before the notice is shown, so the box appears only once.
    m_speechMissing = true;
    DebugPrint(u"self-voicing: no speech service: %hs\n", why);
    GetPlatform().MessageBox(kNoSpeechNotice, u"読み上げ", mb::kOk | mb::kIconWarning);
    return false;
}

} // namespace velmor
