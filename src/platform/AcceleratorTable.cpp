/*
 * Keeps accelerators in the order they were added and looks them up by a linear scan over that
 * list.
 */
#include "platform/AcceleratorTable.h"

namespace velmor {

// Duplicates are kept, and CommandFor returns the first one added.
void AcceleratorTable::Add(int key, unsigned modifiers, int command) {
    m_entries.push_back({key, modifiers, command});
}

int AcceleratorTable::CommandFor(int key, unsigned modifiers) const {
    if (key == 0) {
        return 0;
    }
    for (const Accelerator& a : m_entries) {
        if (a.key == key && a.modifiers == modifiers) {
            return a.command;
        }
    }
    return 0;
}

bool AcceleratorTable::Sends(int command) const {
    for (const Accelerator& a : m_entries) {
        // Command 0 means none, so it never counts as sent.
        if (a.command == command && command != 0) {
            return true;
        }
    }
    return false;
}

} // namespace velmor
