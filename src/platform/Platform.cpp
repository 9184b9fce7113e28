#include "platform/Platform.h"

#include <string>

namespace velmor {

namespace {
Platform* g_platform = nullptr;
}

Platform::~Platform() {
    if (m_trace) {
        std::fclose(m_trace);
    }
}

bool Platform::OpenTrace(const std::string& path) {
    if (m_trace) {
        std::fclose(m_trace);
    }
    m_trace = std::fopen(path.c_str(), "w");
    return m_trace != nullptr;
}

void Platform::Trace(std::string_view event, std::string_view details) {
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
    if (m_trace) {
        std::fputs(line.c_str(), m_trace);
        std::fputc('\n', m_trace);
        std::fflush(m_trace);
    }
    OnTrace(line);
}

bool Platform::NextMessage(WindowMessage& out) {
    if (m_messages.empty()) {
        return false;
    }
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
    unsigned set = flags & mb::kButtonsMask;
    if (set > mb::kRetryCancel) {
        set = mb::kOk;
    }
    unsigned which = (flags & mb::kDefButtonMask) >> 8;
    return kButtons[set][which > 2 ? 0 : which];
}

} // namespace velmor
