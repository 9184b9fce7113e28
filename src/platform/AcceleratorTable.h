// The window's accelerator keys as data: a key with exactly the given modifiers sends a
// command, whatever the menu shows (greyed items included). The game builds the table
// once; both backends translate their keys through it, and the headless "menu ID" step
// lets exactly its commands pass without a menu item.
#pragma once

#include <vector>

namespace velmor {

// Accelerator keys, named independently of the keyboard layout and of the device key
// numbering: letters and digits are their upper-case characters ('A'-'Z', '0'-'9').
namespace accelkey {
constexpr int kEnter = 0x0D; // either Enter key, the main one or the keypad's
constexpr int kF1 = 0x70;    // F1-F12 are kF1 .. kF1 + 11
} // namespace accelkey

// Modifier flags of an accelerator.
namespace keymod {
constexpr unsigned kShift = 1;
constexpr unsigned kCtrl = 2;
constexpr unsigned kAlt = 4;
} // namespace keymod

struct Accelerator {
    int key = 0;            // an accelkey:: key, a letter or a digit
    unsigned modifiers = 0; // keymod:: flags, matched exactly
    int command = 0;        // the command message it sends
};

class AcceleratorTable {
public:
    void Add(int key, unsigned modifiers, int command);

    // The command `key` sends with exactly `modifiers` held, so Ctrl+Shift+Z is not
    // Ctrl+Z; 0 when it is no accelerator (key 0 never is).
    int CommandFor(int key, unsigned modifiers) const;
    // Whether some accelerator sends `command`.
    bool Sends(int command) const;

    const std::vector<Accelerator>& Entries() const { return m_entries; }

private:
    std::vector<Accelerator> m_entries;
};

} // namespace velmor
