// Any dialog model drawn generically with ImGui: its controls in order, each as the
// matching ImGui widget. Button presses and value changes are collected while the frame
// is drawn and handed to the model after it, so the model may open boxes of its own.
#pragma once

#include "platform/DialogModel.h"
#include "platform/sdl/ModalView.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace velmor {

// A control, or one item of a drop-down or list, as it was drawn in the last frame, with
// its place in window coordinates: what the dialog really shows, for checks and for
// pointing at it.
struct DrawnControl {
    int id = 0;        // the control's id; an item carries the id of its control
    int item = -1;     // the item's index, or -1 for the control itself
    std::string label; // UTF-8: the control's text or the item's
    float left = 0, top = 0, right = 0, bottom = 0;
};

class DialogView : public ModalView {
public:
    // `renderer` holds the textures of the dialog's pictures; without one a picture shows
    // as an empty frame of its size.
    explicit DialogView(DialogModel& model, SDL_Renderer* renderer = nullptr)
        : m_model(model), m_renderer(renderer) {}
    ~DialogView() override;
    DialogView(const DialogView&) = delete;
    DialogView& operator=(const DialogView&) = delete;

    void Draw(int depth, bool top) override;
    void AfterFrame() override;
    // Enter presses the default button; Escape and the close button cancel. While a slider's
    // number field is typed in, Enter and Escape are the field's: they take or drop the
    // number, and the dialog stays.
    void OnEnter() override;
    void OnEscape() override;
    void OnClose() override { Queue(Action::Command, kDialogCancel); }
    // A key field with the focus takes every key and button that an action may have.
    bool TakeBinding(int key) override;
    bool Done() const override { return m_model.Ended(); }
    bool DrewNewPixels() const override { return m_newPixels; }
    const std::vector<DrawnControl>& Drawn() const { return m_drawn; }

private:
    enum class Action { Command, Change, FocusIn, FocusOut, DoubleClick };

    void Queue(Action action, int id) { m_actions.emplace_back(action, id); }
    void DrawControls();
    static bool SharesRow(const DialogControl* previous, const DialogControl& control);
    void DrawControl(DialogControl& control);
    void DrawSlider(DialogControl& control);
    static void PlaceOverColumn(int column);
    // Where a slider stands for the wheel and the keys.
    struct SliderInput {
        bool pointed = false;  // under the pointer: the wheel moves it
        bool focused = false;  // it has the keyboard: the arrow keys move it
        bool pageKeys = false; // Home, End and the page keys move it: it is under the
                               // pointer, or it has the keyboard and no other slider is
    };
    bool MoveByKeys(DialogControl& control, const SliderInput& input);
    void DrawItems(DialogControl& control);
    void DrawChoice(DialogControl& control);
    void DrawList(DialogControl& control);
    void DrawEdit(DialogControl& control);
    void DrawRadio(DialogControl& control);
    void DrawKeyField(DialogControl& control);
    void DrawPicture(const DialogControl& control);
    // Records the last item ImGui drew as `control` (or its item `item`).
    void Note(const DialogControl& control, int item, const std::string& label);

    DialogModel& m_model;
    std::vector<std::pair<Action, int>> m_actions;
    std::vector<DrawnControl> m_drawn;
    bool m_top = false;              // the view takes input in this frame
    bool m_typingNumber = false;     // a slider was a number field being typed in last frame
    bool m_sliderPointed = false;    // a slider lies under the pointer in this frame
    bool m_sliderWasPointed = false; // ... in the last frame
    SDL_Renderer* m_renderer;
    // A picture's texture and the colours it was last filled with, by control id.
    struct PictureTexture {
        SDL_Texture* texture = nullptr;
        std::vector<uint32_t> pixels;
    };
    std::map<int, PictureTexture> m_pictures;
    bool m_newPixels = false;        // the last Draw uploaded a picture
    std::map<int, bool> m_editFocus; // whether an edit box had the keyboard last frame
    int m_keyField = 0;              // the key field that has the focus in this frame (0: none)
    int m_lastKeyField = 0;          // ... in the last frame
};

} // namespace velmor
