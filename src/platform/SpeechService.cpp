#include "platform/SpeechService.h"

#include <libspeechd.h>

#include <algorithm>
#include <cstdlib>

namespace velmor {

namespace {

constexpr const char* kClientName = "velmor";
constexpr const char* kLanguage = "ja";
constexpr size_t kWhyChars = 160;

} // namespace

struct SpeechService::Connection {
    SPDConnection* spd = nullptr;
    ~Connection() {
        if (spd) {
            spd_close(spd);
        }
    }
};

SpeechService::SpeechService() = default;

SpeechService::~SpeechService() = default;

bool SpeechService::IsOpen() const {
    return m_connection != nullptr;
}

bool SpeechService::Open(std::string& why) {
    if (m_connection) {
        return true;
    }
    char* error = nullptr;
    // No address: the library's default, or SPEECHD_ADDRESS. The service may be started
    // on demand where the desktop installs it so.
    SPDConnection* spd =
        spd_open2(kClientName, "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (!spd) {
        // The library's first sentence says where it looked; the rest is about starting a
        // service, which a player without one does not need.
        why = error ? error : "no answer from speech-dispatcher";
        std::free(error);
        why = why.substr(0, std::min({why.find(". "), why.find('\n'), kWhyChars}));
        return false;
    }
    std::free(error);
    auto connection = std::make_unique<Connection>();
    connection->spd = spd;
    if (spd_set_language(spd, kLanguage) != 0) {
        why = "speech-dispatcher refused the language \"ja\"";
        return false;
    }
    m_connection = std::move(connection);
    return true;
}

void SpeechService::Speak(std::string_view utf8) {
    if (!m_connection) {
        return;
    }
    std::string text(utf8);
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    Stop();
    if (spd_say(m_connection->spd, SPD_TEXT, text.c_str()) < 0) {
        Close(); // the service went away: silent from here on
        return;
    }
    m_speaking = true;
}

void SpeechService::Stop() {
    if (m_connection && m_speaking) {
        m_speaking = false;
        if (spd_cancel(m_connection->spd) != 0) {
            Close();
        }
    }
}

void SpeechService::Close() {
    m_connection.reset();
    m_speaking = false;
}

} // namespace velmor
