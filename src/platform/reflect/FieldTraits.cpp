/*
 * Turns JSON values from content files into typed field values, and reports what does not fit by
 * throwing FieldError with a readable message. Vectors and colour lists pass each component
 * through readFloat, so they share its type and range checks, while references are resolved
 * through the LoadContext.
 */
#include "platform/reflect/FieldTraits.h"

#include <cmath>
#include <cstdio>

#include "platform/core/TypeInfo.h"

namespace eng {

std::string jsonKind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "a value";
    }
}

// Always throws; the readers rely on that and go on to use the value without a return after the
// call.
void throwWrongType(const char* expected, const Json& got) {
    throw FieldError(std::string("wrong type: expected ") + expected + ", got " + jsonKind(got));
}

float readFloat(const Json& j) {
    if (!j.is_number()) throwWrongType("a number", j);
    const auto f = static_cast<float>(j.get<double>());
    // Checked after narrowing: 1e39 is a finite double but becomes infinite as a float, so it is
    // refused.
    if (!std::isfinite(f)) throw FieldError("number " + j.dump() + " outside the range of a float");
    return f;
}

int readLayer(const Json& j) {
    if (!j.is_number_integer()) throwWrongType("a layer 0..31", j);
    // The range is tested at 64 bits before narrowing to int, since 4294967299 would otherwise
    // wrap to 3 and pass as a valid layer.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > 31 : j.get<int64_t>() < 0 || j.get<int64_t>() > 31)
        throw FieldError("layer " + j.dump() + " outside 0..31");
    return j.get<int>();
}

Vec3 readVec3(const Json& j) {
    if (!j.is_array() || j.size() != 3) throwWrongType("an array of 3 numbers", j);
    return {readFloat(j[0]), readFloat(j[1]), readFloat(j[2])};
}

Color readColor(const Json& j) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // "#ff8000" gives 1, about 0.502 and 0, with alpha 1. The length test keeps shorter or
        // longer strings out.
        if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3)
            return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
        if (s.size() == 9 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4)
            return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        throwWrongType("a colour \"#rrggbb\" or [r, g, b, a]", j);
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throwWrongType("a colour [r, g, b] or [r, g, b, a]", j);
    // List components are taken as they are, not divided by 255 or clamped, and a missing fourth
    // one means opaque.
    return {readFloat(j[0]), readFloat(j[1]), readFloat(j[2]), j.size() == 4 ? readFloat(j[3]) : 1.0f};
}

// "#door:Hinge" looks up the object "door" and puts "Hinge" in componentType, splitting at the
// first colon. Without a colon, or for a template path, componentType keeps the caller's value.
GameObject* readObjectRef(const Json& j, LoadContext& ctx, std::string* componentType) {
    if (!j.is_string()) throwWrongType("a reference \"#id\" or a template path", j);
    std::string s = j.get<std::string>();
    if (s.empty()) throw FieldError("empty reference");
    if (s[0] != '#') return ctx.templateRoot(s);
    std::string id = s.substr(1);
    auto colon = id.find(':');
    if (colon != std::string::npos) {
        if (colon + 1 == id.size()) throw FieldError("reference '" + s + "' names no component type");
        if (componentType) *componentType = id.substr(colon + 1);
        id = id.substr(0, colon);
    }
    GameObject* o = ctx.object(id);
    if (!o) throw FieldError("dangling reference '" + s + "': no object with id '" + id + "'");
    return o;
}

// With several components of the same type the first in the object's order wins; no match gives
// nullptr.
Component* findComponentByName(GameObject& o, const std::string& typeName) {
    for (const auto& c : o.components())
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

}  // namespace eng
