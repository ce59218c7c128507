#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/Text.h"

namespace eng {

void registerUiTypes(TypeRegistry& registry) { registry.add<Text>("Text"); }

}  // namespace eng
