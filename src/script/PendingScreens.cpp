/*
 * QuickSave always reports that nothing was saved, and FindNewestQuickSave never finds a save.
 */
#include "script/PendingScreens.h"

namespace velmor {

bool QuickSave() {
    return false;
}

int FindNewestQuickSave() {
    return -1;
}

} // namespace velmor
