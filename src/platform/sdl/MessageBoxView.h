// A message box drawn with ImGui: the caption as its title, an icon of the flags, the
// text, and the buttons of the flags' button set with the default button focused.
#pragma once

#include "platform/sdl/ModalView.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class MessageBoxView : public ModalView {
public:
    MessageBoxView(std::u16string_view text, std::u16string_view caption, unsigned flags);

    // The answers of the flags' button set, left to right (IDOK, IDYES ...).
    static std::vector<int> Buttons(unsigned flags);
    // The button caption as the system shows it ("OK", "キャンセル", "はい" ...).
    static const char* ButtonCaption(int id);
    // The answer Escape and the close button give: Cancel, else No, else OK; 0 for a
    // box that cannot be dismissed (Abort/Retry/Ignore).
    static int DismissAnswer(unsigned flags);
    // The answer a box gives when the program is told to end while it is open: the one of
    // Escape, or Abort for the box that Escape cannot close.
    static int QuitAnswer(unsigned flags);

    void Draw(int depth, bool top) override;
    void OnEnter() override;
    void OnEscape() override;
    void OnClose() override { OnEscape(); }
    bool Done() const override { return m_result != 0; }

    // The button chosen; 0 while none is.
    int Result() const { return m_result; }

private:
    void DrawIcon();
    void DrawButtons(bool top);

    std::string m_text;
    std::string m_title;
    unsigned m_flags;
    std::vector<int> m_buttons;
    size_t m_focused = 0;
    int m_result = 0;
};

} // namespace velmor
