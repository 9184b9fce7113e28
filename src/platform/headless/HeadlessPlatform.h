// The headless backend: no window and no audio device. A virtual clock advances a
// fixed step per frame, input comes from a replay file, message boxes are answered
// from it, and every presented frame is kept in memory so a replay can write it out.
#pragma once

#include "platform/Platform.h"
#include "platform/headless/Replay.h"

#include <deque>
#include <string>
#include <vector>

namespace velmor {

struct HeadlessOptions {
    uint32_t frameMs = 16;  // virtual milliseconds per frame
    int64_t maxFrames = -1; // end the run (exit code 2) after this many frames; -1 never
    std::string shotsDir;   // where "shot NAME" writes NAME.png; empty: shots are refused
    bool quitAtEnd = true;  // press F12 when the replay has run out
};

class HeadlessPlatform : public Platform {
public:
    static constexpr int kExitMaxFrames = 2;
    static constexpr int kExitUntilTimeout = 4;
    static constexpr int kExitShotFailed = 5;

    HeadlessPlatform(HeadlessOptions options, ReplayScript replay);

    uint32_t Milliseconds() override { return m_clock; }
    uint64_t Counter() override { return static_cast<uint64_t>(clock_total_) * 1000; }
    uint64_t CounterFrequency() override { return 1000000; }

    void BeginFrame() override;
    bool IsActive() override { return true; }
    void WaitForEvents() override {}

    void ReadInput(RawInput& out) override;

    bool CreateMainWindow(std::u16string_view caption, int width, int height,
                          const MenuModel* menu) override;
    int InitDisplay(bool fullScreen, const DriverChooser& chooseDriver) override;
    void ReleaseDisplay() override { m_display = false; }
    int RefreshRate() override { return 60; }
    void Present(const uint8_t* pixels, int pitch, const RECT& dirty) override;
    bool IsFullScreen() override { return full_screen_; }
    void SetFullScreen(bool on) override;

    int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) override;
    int RunDialog(DialogModel& dialog) override;

    // The menu of the main window; none before it was made.
    const MenuModel* Menu() const { return m_menu; }

    uint64_t FrameNumber() const override { return m_frame; }
    int ForcedExitCode() const override { return forced_exit_; }

    // The last presented picture: 800 × 600 pixels of B, G, R, T.
    const std::vector<uint8_t>& Frame() const { return frame_pixels_; }

protected:
    void OnTrace(std::string_view line) override;

private:
    void RunSteps();
    bool RunStep(const ReplayStep& step);
    void EndRun(int code, const std::string& why);
    bool WriteShot(const std::string& name);
    void TakeEarlyAnswers();
    void ChooseMenu(int command);
    void PlayDialog(DialogModel& dialog);
    bool SetDialogValue(DialogModel& dialog, int id, const std::string& value);

    HeadlessOptions m_options;
    ReplayScript m_replay;
    size_t next_step_ = 0;
    int64_t wait_frames_ = 0;
    int64_t until_left_ = 0;
    bool until_matched_ = false;
    std::string until_text_;

    uint64_t m_frame = 0;
    uint32_t m_clock = 0;
    uint64_t clock_total_ = 0;
    bool full_screen_ = false;
    bool m_display = false;
    const MenuModel* m_menu = nullptr;
    int forced_exit_ = -1;

    RawInput m_input;
    std::deque<std::string> m_answers;
    std::deque<ReplayStep> dialog_steps_; // "dialog press" and "dialog set", in order
    std::vector<uint8_t> frame_pixels_;
};

} // namespace velmor
