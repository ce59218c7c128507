#include "platform/reflect/TypeRegistry.h"

namespace eng {

// The core has no component classes of its own; subsystems register theirs.
void registerCoreTypes(TypeRegistry&) {}

}  // namespace eng
