/*
 * Enters the seven user-interface component classes into the type registry, each under a name
 * string equal to its class name; a new component class needs its own line in registerUiTypes to
 * be included.
 */
#include "platform/ui/UiTypes.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace eng {

void registerUiTypes(TypeRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<UiRect>("UiRect");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
    registry.add<InputField>("InputField");
    registry.add<Joystick>("Joystick");
}

}  // namespace eng
