/*
 * Stores a menu tree that is changed by command id. Each change finds its item by a depth-first
 * search and raises the version only when a value really changes, so a backend that redraws on a
 * new Version does no redundant work.
 */
#include "platform/MenuModel.h"

namespace velmor {

namespace {

// Searches in pre-order, so when two items share a command the first one reached wins. Command 0
// and separators never match, which means Find(0) always gives null. Children are searched even
// when their parent does not match.
template <typename Item> Item* FindIn(std::vector<Item>& items, int command) {
    for (Item& item : items) {
        if (item.command == command && command != 0 && !item.separator) {
            return &item;
        }
        if (Item* found = FindIn(item.items, command)) {
            return found;
        }
    }
    return nullptr;
}

template <typename Item> const Item* FindIn(const std::vector<Item>& items, int command) {
    // The const_cast lets both overloads share one search; nothing is modified, and the caller
    // gets back a const pointer.
    return FindIn(const_cast<std::vector<Item>&>(items), command);
}

} // namespace

MenuItem* MenuModel::Find(int command) {
    return FindIn(m_top, command);
}

const MenuItem* MenuModel::Find(int command) const {
    return FindIn(m_top, command);
}

bool MenuModel::Enable(int command, bool enabled) {
    MenuItem* item = Find(command);
    if (!item) {
        return false;
    }
    // Comparing before assigning means that setting the same value again leaves the version
    // unchanged.
    if (item->enabled != enabled) {
        item->enabled = enabled;
        ++m_version;
    }
    return true;
}

bool MenuModel::Check(int command, bool checked) {
    MenuItem* item = Find(command);
    if (!item) {
        return false;
    }
    if (item->checked != checked) {
        item->checked = checked;
        ++m_version;
    }
    return true;
}

bool MenuModel::SetText(int command, std::u16string_view text) {
    MenuItem* item = Find(command);
    if (!item) {
        return false;
    }
    if (item->text != text) {
        item->text = text;
        ++m_version;
    }
    return true;
}

void MenuModel::CheckRadio(int first, int last, int chosen) {
    // Commands in the range with no item are skipped, because Check just returns false. With first
    // > last nothing happens. For first = 10, last = 12 and chosen = 11, items 10 and 12 are
    // cleared and 11 is checked.
    for (int command = first; command <= last; ++command) {
        Check(command, command == chosen);
    }
}

void MenuModel::RemoveTopLevel(size_t position) {
    // An out-of-range position changes nothing, the version included.
    if (position < m_top.size()) {
        m_top.erase(m_top.begin() + static_cast<std::ptrdiff_t>(position));
        ++m_version;
    }
}

std::u16string MenuLabel(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A trailing lone '&' is kept, because no character follows it. For example, "Save(&S)"
        // shows "Save(S)".
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i; // "&X" shows "X"; "&&" shows one "&"
        }
        out += text[i];
    }
    return out;
}

} // namespace velmor
