#pragma once
// Text in the 3D world, drawn in the object's x-y plane (readable from a camera looking along the
// object's +z) or turned to face the camera.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/Text.h"

namespace eng {

class TextMesh : public Component {
public:
    std::string text;
    /// Colour; its alpha fades the text.
    Color color{1, 1, 1, 1};
    /// Height of a line in world units (before the object's scale).
    float size = 1;
    /// Turn to face the camera instead of keeping the object's rotation.
    bool faceCamera = false;
    TextAlign alignment = TextAlign::Center;
    bool bold = true;

    /// Sets the text (for UI bindings such as an input field's end of editing).
    void SetText(std::string value) { text = std::move(value); }

    static void reflect(TypeBuilder<TextMesh>& t) {
        t.field("text", &TextMesh::text)
            .field("color", &TextMesh::color)
            .field("size", &TextMesh::size)
            .field("faceCamera", &TextMesh::faceCamera)
            .field("alignment", &TextMesh::alignment)
            .field("bold", &TextMesh::bold)
            .method("SetText", &TextMesh::SetText);
    }
};

}  // namespace eng
