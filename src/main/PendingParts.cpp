#include "main/PendingParts.h"

namespace velmor {

void SelectPointerShape(int) {}

} // namespace velmor
