#pragma once
// A text label of the user interface, drawn inside its element's rect: one line per '\n', no
// wrapping, lines aligned horizontally as asked and the block centred vertically.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

/// Alignment reads from content as 0/1/2 or "Left"/"Center"/"Right".
template <>
struct FieldTraits<TextAlign> {
    static void read(const Json& j, TextAlign& v, LoadContext& ctx);
    static void copy(const TextAlign& s, TextAlign& d, const CopyContext&) { d = s; }
};

class Text : public Component {
public:
    /// The label's text (UTF-8).
    std::string text;
    /// Glyph height (line height) in canvas pixels.
    float fontSize = 32;
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::Center;
    /// Labels let pointer events pass to what lies below them unless asked.
    bool raycastTarget = false;

    static void reflect(TypeBuilder<Text>& t) {
        t.field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("color", &Text::color)
            .field("alignment", &Text::alignment)
            .field("raycastTarget", &Text::raycastTarget);
    }
};

}  // namespace eng
