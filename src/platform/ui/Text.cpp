#include "platform/ui/Text.h"

namespace eng {

void FieldTraits<TextAlign>::read(const Json& j, TextAlign& v, LoadContext&) {
    if (j.is_number_integer()) {
        int i = j.get<int>();
        if (i < 0 || i > 2) throwWrongType("0, 1 or 2 (Left, Center, Right)", j);
        v = static_cast<TextAlign>(i);
        return;
    }
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        if (s == "Left") return void(v = TextAlign::Left);
        if (s == "Center") return void(v = TextAlign::Center);
        if (s == "Right") return void(v = TextAlign::Right);
    }
    throwWrongType("\"Left\", \"Center\" or \"Right\"", j);
}

}  // namespace eng
