/*
 * Picks, at compile time, how a field of a given C++ type is read, copied and added to a digest.
 * Reading goes from JSON through `FieldTraits<T>::read`, with a `LoadContext` to resolve
 * references and assets, and failures travel up as `FieldError`. Copying takes a `CopyContext`,
 * which redirects references inside a copied hierarchy to the copies. Lists apply the traits of
 * their element type, so nested lists and lists of references need no code of their own.
 */
#pragma once
// How each kind of designer field is read from JSON and copied. Specialise FieldTraits<T> for a
// new field type next to that type.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/reflect/Contexts.h"

namespace eng {

using Json = nlohmann::json;

std::string jsonKind(const Json& j);
[[noreturn]] void throwWrongType(const char* expected, const Json& got);
/// A number that is finite as a float (1e39 is not).
float readFloat(const Json& j);
/// A layer number 0..31.
int readLayer(const Json& j);
Vec3 readVec3(const Json& j);
Color readColor(const Json& j);
/// Resolves "#id", "#id:Type" or a template path to an object; fills componentType from ":Type".
GameObject* readObjectRef(const Json& j, LoadContext& ctx, std::string* componentType);
/// The component named by type (registered name) or the first dynamic match, on o.
Component* findComponentByName(GameObject& o, const std::string& typeName);

/// Reads obj[key] with read(value) when obj has it; a FieldError becomes a problem for the setting
/// prefix + key in out, or is dropped when out is null (the settings were checked before).
template <class Read>
void readSetting(const Json& obj, const char* key, const std::string& prefix, std::vector<SettingProblem>* out,
                 Read&& read) {
    // A missing key is no error: `read` is not called and whatever the caller had set stays.
    auto it = obj.find(key);
    if (it == obj.end()) return;
    try {
        read(*it);
    } catch (const FieldError& e) {
        // Only `FieldError` is turned into a problem; other exceptions pass through. A prefix
        // "physics." and key "gravity" are reported as "physics.gravity".
        if (out) out->push_back({prefix + key, e.what()});
    }
}

// Left undefined on purpose of use: a field type without a specialisation fails to compile instead
// of being read wrongly. `Enable` is the slot through which the specialisations below select whole
// families of types.
template <class T, class Enable = void>
struct FieldTraits;

// `bool` is arithmetic as well, but is left to its own specialisation, which accepts true and
// false and not 0 or 1.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const Json& j, T& v, LoadContext&) {
        if (!j.is_number()) throwWrongType("a number", j);
        if constexpr (std::is_integral_v<T>) {
            // A number written with a fraction or exponent, such as 2.0, is stored as a float and
            // refused here, even when its value is whole.
            if (!j.is_number_integer()) throwWrongType("an integer", j);
            // Out of range would wrap silently into a different number.
            bool fits = j.is_number_unsigned()
                            ? j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                            : j.get<int64_t>() >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
                                  (std::is_unsigned_v<T> ||
                                   j.get<int64_t>() <= static_cast<int64_t>(std::numeric_limits<T>::max()));
            // For an `int8_t` field, 200 fails against the maximum of 127 and -129 against the
            // minimum of -128. An unsigned field has a minimum of 0, so -1 is refused. The signed
            // comparison with the maximum is skipped for unsigned types because the maximum of
            // `uint64_t` would become -1 as `int64_t`.
            if (!fits) throw FieldError("number " + j.dump() + " outside the range of the field");
            v = j.get<T>();
        } else {
            v = static_cast<T>(j.get<double>());
            // The test follows the conversion because a value such as 1e39 fits a double field but
            // becomes infinite in a float one.
            if (!std::isfinite(v)) throw FieldError("number " + j.dump() + " outside the range of the field");
        }
    }
    static void copy(const T& s, T& d, const CopyContext&) { d = s; }
};

template <>
struct FieldTraits<bool> {
    static void read(const Json& j, bool& v, LoadContext&) {
        if (!j.is_boolean()) throwWrongType("true or false", j);
        v = j.get<bool>();
    }
    static void copy(const bool& s, bool& d, const CopyContext&) { d = s; }
};

// Covers enums without a specialisation of their own; a full one, such as that for
// `RigidbodyConstraints`, takes precedence. The value passes through `int`, hence the limits
// tested here.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void read(const Json& j, T& v, LoadContext&) {
        if (!j.is_number_integer()) throwWrongType("an integer", j);
        if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())
                                   : j.get<int64_t>() < std::numeric_limits<int>::min() ||
                                         j.get<int64_t>() > std::numeric_limits<int>::max())
            throw FieldError("number " + j.dump() + " outside the range of the field");
        v = static_cast<T>(j.get<int>());
    }
    static void copy(const T& s, T& d, const CopyContext&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
    static void read(const Json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) throwWrongType("a string", j);
        v = j.get<std::string>();
    }
    static void copy(const std::string& s, std::string& d, const CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Vec3> {
    static void read(const Json& j, Vec3& v, LoadContext&) { v = readVec3(j); }
    static void copy(const Vec3& s, Vec3& d, const CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Vec2> {
    static void read(const Json& j, Vec2& v, LoadContext&) {
        if (!j.is_array() || j.size() != 2) throwWrongType("an array of 2 numbers", j);
        v = {readFloat(j[0]), readFloat(j[1])};
    }
    static void copy(const Vec2& s, Vec2& d, const CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Quat> {
    // A rotation is written in content as three numbers for `math::euler`, not as four quaternion
    // components.
    static void read(const Json& j, Quat& v, LoadContext&) { v = math::euler(readVec3(j)); }
    static void copy(const Quat& s, Quat& d, const CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Color> {
    static void read(const Json& j, Color& v, LoadContext&) { v = readColor(j); }
    static void copy(const Color& s, Color& d, const CopyContext&) { d = s; }
};

// Accepts the mask itself or a list of layer numbers: [0, 3] sets bits 1 and 8, which is the same
// as writing 9. An empty list gives an empty mask.
template <>
struct FieldTraits<LayerMask> {
    static void read(const Json& j, LayerMask& v, LoadContext&) {
        if (j.is_number_integer()) {
            if (j.is_number_unsigned() ? j.get<uint64_t>() > 0xffffffffu : j.get<int64_t>() < 0)
                throw FieldError("bit mask " + j.dump() + " outside 0..4294967295");
            v.bits = static_cast<uint32_t>(j.get<uint64_t>());
        } else if (j.is_array()) {
            uint32_t bits = 0;
            for (size_t i = 0; i < j.size(); ++i) {
                try {
                    // The shifted 1 is unsigned so that layer 31 reaches the top bit without
                    // touching a sign bit.
                    bits |= 1u << readLayer(j[i]);
                } catch (const FieldError& e) {
                    throw FieldError("element " + std::to_string(i) + ": " + e.what());
                }
            }
            // Assigned only once every element has been read, so a bad layer leaves the old mask
            // in place.
            v.bits = bits;
        } else {
            throwWrongType("a bit mask or a list of layers", j);
        }
    }
    static void copy(const LayerMask& s, LayerMask& d, const CopyContext&) { d = s; }
};

// A reference field may hold an object, its transform or one of its components. The JSON names an
// object, optionally with a component type, and the branches below take from that object what the
// field needs.
template <class T>
struct FieldTraits<Ref<T>> {
    static void read(const Json& j, Ref<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        // Stays empty for "#id" and for template paths, which the code below takes to mean that no
        // component type was asked for.
        std::string componentType;
        GameObject* o = readObjectRef(j, ctx, &componentType);
        // "#id:Type" names a component; on an object or transform field it must be there all the same.
        if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Transform>)
            if (!componentType.empty() && !findComponentByName(*o, componentType))
                throw FieldError("'" + j.get<std::string>() + "': the object has no component " + componentType);
        if constexpr (std::is_same_v<T, GameObject>) {
            v = o;
        } else if constexpr (std::is_same_v<T, Transform>) {
            v = &o->transform();
        } else {
            T* c = nullptr;
            // A named component must exist and also be of type T. A missing name and a wrong type
            // both end as null and share the error below. Without a name, the object's own lookup
            // for T decides.
            if (!componentType.empty()) c = dynamic_cast<T*>(findComponentByName(*o, componentType));
            else c = o->getComponent<T>();
            if (!c)
                throw FieldError("'" + j.get<std::string>() + "' has no component of the field's type" +
                                 (componentType.empty() ? "" : " " + componentType));
            v = c;
        }
    }
    // A target outside the copied hierarchy maps to itself, so the copy goes on sharing it. A
    // target inside leads to its counterpart in the copy.
    static void copy(const Ref<T>& s, Ref<T>& d, const CopyContext& ctx) {
        T* p = s.tryGet();
        // An empty reference and one whose target is gone are both copied as empty.
        if (!p) {
            d = nullptr;
            return;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            d = ctx.map(p);
        } else if constexpr (std::is_same_v<T, Transform>) {
            // The context maps objects and components, so a transform is reached through its
            // object.
            d = &ctx.map(&p->gameObject())->transform();
        } else {
            // The map is keyed by `Component*`, hence the cast up. The cast back is unchecked and
            // relies on a component being paired with a copy of the same type.
            d = static_cast<T*>(ctx.map(static_cast<Component*>(p)));
        }
    }
};

// Copies share the loaded asset instead of loading it again, and a null in content clears the
// field.
template <class T>
struct FieldTraits<Asset<T>> {
    static void read(const Json& j, Asset<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) throwWrongType("a content path", j);
        // The context returns an untyped pointer, so the cast is right only if the asset really
        // has the type passed as `typeid(T)`.
        auto p = std::static_pointer_cast<T>(ctx.asset(typeid(T), j.get<std::string>()));
        // The path is kept beside the pointer, and `appendDigest` uses it to identify the asset.
        v = Asset<T>(std::move(p), j.get<std::string>());
    }
    static void copy(const Asset<T>& s, Asset<T>& d, const CopyContext&) { d = s; }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) throwWrongType("a list", j);
        // Elements are read into a fresh list that replaces the field only at the end, so one bad
        // element leaves the field as it was.
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldTraits<T>::read(j[i], out[i], ctx);
            } catch (const ReportedFieldError&) {
                throw;
            } catch (const FieldError& e) {
                // Nested lists add one prefix per level, as in "element 2: element 0: wrong type:
                // ...".
                throw FieldError("element " + std::to_string(i) + ": " + e.what());
            }
        }
        v = std::move(out);
    }
    static void copy(const std::vector<T>& s, std::vector<T>& d, const CopyContext& ctx) {
        std::vector<T> out(s.size());
        // Copies element by element and not as a whole, so that references in the list are mapped
        // too.
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::copy(s[i], out[i], ctx);
        d = std::move(out);
    }
};

namespace detail {

template <class T>
void appendBytes(std::string& out, const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<Asset<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

}  // namespace detail

/// Appends v to out in a fixed binary form, for state digests: numbers and enums as their bytes,
/// vectors and colours component by component, strings and lists with their length first,
/// references as the instance id of the object (the creation index of a component), assets as
/// their content path. Types with no such form append nothing.
template <class T>
void appendDigest(std::string& out, const T& v) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        detail::appendBytes(out, v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        // The length keeps neighbouring values apart: "ab" then "c" and "a" then "bc" would
        // otherwise append the same characters. It is widened to 64 bits so that the form does not
        // depend on the size of `size_t`.
        detail::appendBytes(out, static_cast<uint64_t>(v.size()));
        out += v;
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4> ||
                         std::is_same_v<T, Quat> || std::is_same_v<T, Color>) {
        static_assert(sizeof(T) == sizeof(float) * (sizeof(T) / sizeof(float)), "packed floats");
        detail::appendBytes(out, v);
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        detail::appendBytes(out, v.bits);
    } else if constexpr (detail::IsRef<T>::value) {
        // Zero stands for an empty reference or one whose target is gone. It is still appended, so
        // the field takes eight bytes either way. Addresses are not used because they can differ
        // between runs.
        uint64_t id = 0;
        if (const auto* p = v.tryGet()) {
            using R = std::remove_cvref_t<decltype(*p)>;
            if constexpr (std::is_same_v<R, GameObject>) id = p->instanceId();
            else if constexpr (std::is_same_v<R, Transform>) id = p->gameObject().instanceId();
            else id = p->creationIndex();
        }
        detail::appendBytes(out, id);
    } else if constexpr (detail::IsAsset<T>::value) {
        appendDigest(out, v.path());
    } else if constexpr (detail::IsVector<T>::value) {
        // The count comes first for the same reason as with strings, and an empty list still
        // leaves its zero.
        detail::appendBytes(out, static_cast<uint64_t>(v.size()));
        for (const typename T::value_type& e : v) appendDigest(out, e);
    }
}

}  // namespace eng
