/*
 * Reads text alignment from content, with names listed in enum value order.
 */
#include "platform/ui/Text.h"

#include "platform/ui/NamedEnum.h"

namespace eng {

void FieldTraits<TextAlign>::read(const Json& j, TextAlign& v, LoadContext&) {
    readNamedEnum(j, v, {"Left", "Center", "Right"});
}

}  // namespace eng
