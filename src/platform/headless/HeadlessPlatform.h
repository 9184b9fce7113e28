// The headless backend: no window and no audio device. A virtual clock advances a
// fixed step per frame, input comes from a replay file, message boxes are answered
// from it, and every uploaded frame is kept in memory so a replay can write it out.
// The audio output is pulled in the same virtual time, frame by frame, and the whole
// mix can be written to a WAV file.
#pragma once

#include "platform/Platform.h"
#include "platform/SpeechService.h"
#include "platform/TraceSink.h"
#include "platform/headless/Replay.h"
#include "platform/headless/WavWriter.h"

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace velmor {

struct HeadlessOptions {
    uint32_t frameMs = 16;  // virtual milliseconds per frame
    int64_t maxFrames = -1; // end the run (exit code 2) after this many frames; -1 never
    std::string shotsDir;   // where "shot NAME" writes NAME.png; empty: shots are refused
    bool quitAtEnd = true;  // press F12 when the replay has run out
    // Draw only the frames a shot may read (FrameSeen); the picture Frame() gives is
    // then that of the last frame drawn, not of the last frame.
    bool drawForShotsOnly = false;
    // Speak through the desktop's speech service as well as tracing what is spoken.
    bool speechService = false;
};

class HeadlessPlatform : public Platform {
public:
    static constexpr int kExitMaxFrames = 2;
    static constexpr int kExitUntilTimeout = 4;
    static constexpr int kExitShotFailed = 5;

    HeadlessPlatform(HeadlessOptions options, ReplayScript replay);

    uint32_t Milliseconds() override { return m_clock; }
    uint64_t Counter() override { return m_clockTotal * 1000; }
    uint64_t CounterFrequency() override { return 1000000; }

    // Advances the virtual clock one frame and runs the replay's steps for it.
    void PollEvents() override;
    void ShowFrame() override {}
    bool IsActive() override { return true; }
    void WaitForEvents() override {}

    void ReadInput(RawInput& out) override;

    bool CreateMainWindow(std::u16string_view caption, int width, int height, const MenuModel* menu,
                          const AcceleratorTable* accelerators) override;
    int InitDisplay(bool fullScreen, const DriverChooser& chooseDriver) override;
    void ReleaseDisplay() override { m_display = false; }
    int RefreshRate() override { return 60; }
    void UploadFrame(const uint8_t* pixels, int pitch, const RECT& dirty) override;
    void ReleaseFramePixels() override;
    // With drawForShotsOnly: whether the replay may take a shot before the next frame is
    // drawn (the steps the next frame runs hold one); always without it.
    bool FrameSeen() override;
    bool IsFullScreen() override { return m_fullScreen; }
    void SetFullScreen(bool on) override;

    int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) override;
    int RunDialog(DialogModel& dialog) override;

    // Pulled on the main thread inside PollEvents: each frame's virtual milliseconds of
    // frames, in pieces of at most 10 ms.
    bool OpenAudio(uint32_t rate, AudioPull pull) override;
    void CloseAudio() override;
    bool AudioInRealTime() const override { return false; }

    // What is spoken is traced ("speak \"TEXT\"") and, with the option speechService,
    // also sent to the speech service, which then must answer for OpenSpeech to succeed.
    bool OpenSpeech(std::string& why) override;
    void Speak(std::u16string_view text) override;
    void StopSpeech() override { m_speech.Stop(); }
    void CloseSpeech() override { m_speech.Close(); }
    // Traced as "clipboard \"TEXT\"".
    void SetClipboardText(std::u16string_view text) override;
    // Writes the run's whole mix to a 16-bit stereo WAV file at `path`, one frame's worth
    // of frames each frame (silence while no output is open) at the rate of the output
    // opened (44,100 Hz until one opens). The header's sizes are fixed up when the platform
    // goes. False when the file cannot be made.
    bool WriteAudioTo(const std::string& path);
    // Audio frames in each piece pulled: 10 ms at `rate`.
    static size_t AudioPieceFrames(uint32_t rate) { return rate >= 100 ? rate / 100 : 1; }

    // The menu of the main window; none before it was made.
    const MenuModel* Menu() const { return m_menu; }

    uint64_t FrameNumber() const override { return m_frame; }
    int ForcedExitCode() const override { return m_forcedExit; }

    // The last uploaded picture: 800 × 600 pixels of B, G, R, T.
    const std::vector<uint8_t>& Frame() {
        CopyPendingFrame();
        return m_framePixels;
    }

private:
    // Watches the trace for the text an "until" step waits for.
    class UntilWatch final : public TraceSink {
    public:
        void Start(const std::string& text) {
            m_text = text;
            m_matched = false;
        }
        void Stop() { m_text.clear(); }
        bool Waiting() const { return !m_text.empty(); }
        bool Matched() const { return m_matched; }
        const std::string& Text() const { return m_text; }
        void TraceLine(std::string_view line) override {
            m_matched = m_matched || (Waiting() && line.find(m_text) != std::string_view::npos);
        }

    private:
        std::string m_text;
        bool m_matched = false;
    };

    void RunSteps();
    void RunAudio();
    bool RunStep(const ReplayStep& step);
    void PressKey(int deviceKey);
    void EndRun(int code, const std::string& why);
    bool WriteShot(const std::string& name);
    // Copies the area uploaded since the last copy from the uploader's pixels.
    void CopyPendingFrame();
    void TakeEarlyAnswers();
    void ChooseMenu(int command);
    void PlayDialog(DialogModel& dialog);
    bool SetDialogValue(DialogModel& dialog, int id, const std::string& value);

    HeadlessOptions m_options;
    ReplayScript m_replay;
    size_t m_nextStep = 0;
    int64_t m_waitFrames = 0;
    int64_t m_untilLeft = 0;
    UntilWatch m_until;

    uint64_t m_frame = 0;
    uint32_t m_clock = 0;
    uint64_t m_clockTotal = 0;
    bool m_fullScreen = false;
    bool m_display = false;
    const MenuModel* m_menu = nullptr;
    const AcceleratorTable* m_accelerators = nullptr;
    int m_forcedExit = -1;

    RawInput m_input;
    std::array<int32_t, 2> m_padAxes{}; // the controller's left stick, x and y
    std::deque<std::string> m_answers;
    std::deque<ReplayStep> m_dialogSteps; // "dialog press" and "dialog set", in order
    std::vector<uint8_t> m_framePixels;
    // A replay reads the picture only for its shots: uploads are copied when one is
    // taken, not every frame. The uploader's pixels and the area not yet copied.
    const uint8_t* m_uploadPixels = nullptr;
    int m_uploadPitch = 0;
    RECT m_uploadPending{};

    AudioPull m_audioPull;
    uint32_t m_audioRate = 44100;
    uint64_t m_audioCarry = 0; // rate × milliseconds not yet a whole frame, in 1/1000 frames
    std::vector<int16_t> m_audioPiece;
    WavWriter m_wav;
    SpeechService m_speech;
};

} // namespace velmor
