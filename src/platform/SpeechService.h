// A connection to the desktop's speech service, speech-dispatcher, through libspeechd: the
// service speaks with the voice, rate and output the player set for the whole desktop, in
// Japanese. The address is the service's own default, or SPEECHD_ADDRESS
// ("unix_socket:/path" or "inet_socket:host:port") when it is set. Both window backends
// use it; nothing else includes libspeechd.
//
// The calls wait for the service's answer on the calling thread (main thread only). A
// service that goes away while the game runs closes the connection, and the game goes on
// silent.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velmor {

class SpeechService {
public:
    SpeechService();
    ~SpeechService();
    SpeechService(const SpeechService&) = delete;
    SpeechService& operator=(const SpeechService&) = delete;

    // Connects (a connection open before is kept); false with `why` when no service
    // answers.
    bool Open(std::string& why);
    bool IsOpen() const;
    // Speaks `utf8`, cancelling what this connection was still speaking. Line breaks go
    // as spaces (a line of its own holding "." would end the service's data).
    void Speak(std::string_view utf8);
    // Cancels what this connection is speaking.
    void Stop();
    void Close();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    bool m_speaking = false;
};

} // namespace velmor
