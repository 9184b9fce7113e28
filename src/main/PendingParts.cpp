#include "main/PendingParts.h"

namespace velmor {

void ResetGlobalSaveState() {}
void SelectPointerShape(int) {}

bool RunSaveDialog() {
    return false;
}
int RunLoadDialog() {
    return -1;
}

} // namespace velmor
