// The names of the device's keys and a controller's buttons as the settings file and the
// key settings dialog write them ("LCtrl", "S", "F12", "KP7", "pad:a"). The keys are the
// device key numbers of Platform.h: 1-255 the keyboard, key::kPadFirst on a controller's
// buttons.
#pragma once

#include <string>
#include <string_view>

namespace velmor {

// Whether `key` is a controller's button.
bool IsPadKey(int key);
// The name of a key ("LCtrl", "S", "F12", "pad:a"); empty for a key without one.
std::u16string KeyName(int key);
// The key of `name` (case does not matter, spaces around it neither); 0 for none.
int KeyOfName(std::u16string_view name);
// Whether a player may give `key` to an action: a key with a name that does not move the
// focus (Tab, the cursor keys and the d-pad never are an action's).
bool IsBindableKey(int key);

} // namespace velmor
