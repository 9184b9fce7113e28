/*
 * Holds the parts of Platform shared by every backend: fanning trace lines out to sinks, the queue
 * of window messages, do-nothing defaults for audio, speech and the clipboard, the global platform
 * pointer, and the default-button lookup for message boxes.
 */
#include "platform/Platform.h"

#include "platform/TraceSink.h"

#include <algorithm>
#include <string>

namespace velmor {

namespace {
// Stays null until SetPlatform is called. GetPlatform dereferences it without a check, so it must
// be set before that call.
Platform* g_platform = nullptr;
}

Platform::~Platform() = default;

void Platform::AddTraceSink(TraceSink& sink) {
    // Duplicates are not checked: a sink added twice receives each line twice, and RemoveTraceSink
    // then removes both copies.
    m_sinks.push_back(&sink);
}

void Platform::RemoveTraceSink(TraceSink& sink) {
    m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), &sink), m_sinks.end());
}

void Platform::Trace(std::string_view event, std::string_view details) {
    if (m_sinks.empty()) {
        return;
    }
    // Worked case: frame 12, event "page" and details "a\r\nb" give the line "F12 page a\nb", with
    // a literal backslash and n.
    std::string line = "F" + std::to_string(FrameNumber()) + " ";
    line += event;
    if (!details.empty()) {
        line += ' ';
        for (char c : details) {
            // One event per line: line breaks inside details are written as "\n".
            if (c == '\n') {
                line += "\\n";
            } else if (c != '\r') {
                line += c;
            }
        }
    }
    for (TraceSink* sink : m_sinks) {
        sink->TraceLine(line);
    }
}

// The base class opens no audio, and it ignores both the rate and the pull callback.
bool Platform::OpenAudio(uint32_t, AudioPull) {
    return false;
}

void Platform::CloseAudio() {}

bool Platform::OpenSpeech(std::string& why) {
    why = "this platform has no speech service";
    return false;
}

void Platform::Speak(std::u16string_view) {}

void Platform::SetClipboardText(std::u16string_view) {}

bool Platform::NextMessage(WindowMessage& out) {
    if (m_messages.empty()) {
        return false;
    }
    // Messages come out in the order PostMessage queued them.
    out = m_messages.front();
    m_messages.pop_front();
    return true;
}

Platform& GetPlatform() {
    return *g_platform;
}

bool HasPlatform() {
    return g_platform != nullptr;
}

void SetPlatform(Platform* platform) {
    g_platform = platform;
}

int DefaultButton(unsigned flags) {
    static const int kButtons[][3] = {
        {IDOK, IDOK, IDOK},           // kOk
        {IDOK, IDCANCEL, IDOK},       // kOkCancel
        {IDABORT, IDRETRY, IDIGNORE}, // kAbortRetryIgnore
        {IDYES, IDNO, IDCANCEL},      // kYesNoCancel
        {IDYES, IDNO, IDYES},         // kYesNo
        {IDRETRY, IDCANCEL, IDRETRY}, // kRetryCancel
    };
    // The button set picks a row, and the default-button field (bits from 8 up) picks a column.
    // For a two-button set, the third column repeats the first. A set beyond kRetryCancel falls
    // back to the kOk row, and a field above 2 falls back to the first button. For example, kYesNo
    // with field 1 gives IDNO.
    unsigned set = flags & mb::kButtonsMask;
    if (set > mb::kRetryCancel) {
        set = mb::kOk;
    }
    unsigned which = (flags & mb::kDefButtonMask) >> 8;
    return kButtons[set][which > 2 ? 0 : which];
}

} // namespace velmor
