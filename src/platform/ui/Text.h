#pragma once
// A text label of the user interface.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

class Text : public Component {
public:
    /// The label's text.
    std::string text;
    /// Glyph height in canvas pixels (reference canvas 720 x 1280).
    float fontSize = 32;
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::Center;

    static void reflect(TypeBuilder<Text>& t) {
        t.field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("color", &Text::color)
            .field("alignment", &Text::alignment);
    }
};

}  // namespace eng
