// Short makers for the controls of the game's dialogs, so that each dialog lists its
// controls in the order they are shown, one line each.
#pragma once

#include "platform/DialogModel.h"

#include <string>
#include <utility>

namespace velmor::dialog {

// Static text without an id: a group's title or the caption of the field after it.
inline DialogControl Caption(std::u16string text) {
    DialogControl c;
    c.id = -1;
    c.text = std::move(text);
    return c;
}

// A caption over the column of the list box after it that starts at character `column`.
inline DialogControl Header(std::u16string text, int column) {
    DialogControl c = Caption(std::move(text));
    c.column = column;
    return c;
}

// Static text the dialog fills in.
inline DialogControl Text(int id) {
    DialogControl c;
    c.id = id;
    return c;
}

inline DialogControl Button(int id, std::u16string text) {
    DialogControl c;
    c.kind = DialogControl::Kind::Button;
    c.id = id;
    c.text = std::move(text);
    return c;
}

inline DialogControl Check(int id, std::u16string text) {
    DialogControl c;
    c.kind = DialogControl::Kind::Check;
    c.id = id;
    c.text = std::move(text);
    return c;
}

inline DialogControl Radio(int id, std::u16string text, int group) {
    DialogControl c;
    c.kind = DialogControl::Kind::Radio;
    c.id = id;
    c.text = std::move(text);
    c.group = group;
    return c;
}

// A slider over min..max, stepped by 1 and paged by `page`.
inline DialogControl Slider(int id, std::u16string text, int min, int max, int page,
                            bool vertical) {
    DialogControl c;
    c.kind = DialogControl::Kind::Slider;
    c.id = id;
    c.text = std::move(text);
    c.min = min;
    c.max = max;
    c.pageStep = page;
    c.vertical = vertical;
    return c;
}

inline DialogControl Edit(int id, int limit) {
    DialogControl c;
    c.kind = DialogControl::Kind::Edit;
    c.id = id;
    c.limit = limit;
    return c;
}

inline DialogControl Of(DialogControl::Kind kind, int id) {
    DialogControl c;
    c.kind = kind;
    c.id = id;
    c.value = kind == DialogControl::Kind::Combo || kind == DialogControl::Kind::List ? -1 : 0;
    return c;
}

} // namespace velmor::dialog
