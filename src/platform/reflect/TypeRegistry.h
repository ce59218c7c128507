#pragma once
// The per-engine registry of component classes. Each class lists its designer fields and its
// by-name methods in one static function:
//
//   static void reflect(eng::TypeBuilder<Player>& t) {
//       t.field("speed", &Player::speed).method("Jump", &Player::Jump);
//   }
//
// and each library has one function that adds its classes: registry.add<Player>("Player").
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "platform/core/TypeInfo.h"
#include "platform/reflect/FieldTraits.h"

namespace eng {

/// Converts a message argument to a method's parameter type; throws std::invalid_argument.
template <class A>
decltype(auto) messageArgAs(const MessageArg& arg, std::string_view method) {
    using D = std::remove_cvref_t<A>;
    auto bad = [&]() -> std::invalid_argument {
        return std::invalid_argument("method '" + std::string(method) + "' got an argument of the wrong kind");
    };
    if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&arg)) return D(*s);
        throw bad();
    } else if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&arg)) return *b;
        if (auto* i = std::get_if<int>(&arg)) return *i != 0;
        throw bad();
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        if (auto* i = std::get_if<int>(&arg)) return static_cast<D>(*i);
        if (auto* f = std::get_if<float>(&arg)) return static_cast<D>(*f);
        throw bad();
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* f = std::get_if<float>(&arg)) return static_cast<D>(*f);
        if (auto* i = std::get_if<int>(&arg)) return static_cast<D>(*i);
        throw bad();
    } else if constexpr (std::is_same_v<D, GameObject>) {
        if (auto* o = std::get_if<GameObject*>(&arg); o && *o) return static_cast<GameObject&>(**o);
        throw bad();
    } else if constexpr (std::is_base_of_v<Component, D>) {
        if (auto* c = std::get_if<Component*>(&arg); c && *c)
            if (auto* d = dynamic_cast<D*>(*c)) return static_cast<D&>(*d);
        throw bad();
    } else {
        static_assert(sizeof(D) == 0, "unsupported method parameter type");
    }
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// A designer field under its content name.
    template <class M>
    TypeBuilder& field(const char* name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member](Component& c, const Json& j, LoadContext& ctx) {
            FieldTraits<M>::read(j, static_cast<T&>(c).*member, ctx);
        };
        f.copy = [member](const Component& s, Component& d, const CopyContext& ctx) {
            FieldTraits<M>::copy(static_cast<const T&>(s).*member, static_cast<T&>(d).*member, ctx);
        };
        f.digest = [member](const Component& c, std::string& out) {
            appendDigest(out, static_cast<const T&>(c).*member);
        };
        info_.addField(std::move(f));
        return *this;
    }

    /// A method callable by name (buttons, messages, scheduled repeats), with no argument.
    TypeBuilder& method(const char* name, void (T::*fn)()) {
        info_.addMethod({name, [fn](Component& c, const MessageArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    /// A method callable by name with one argument.
    template <class A>
    TypeBuilder& method(const char* name, void (T::*fn)(A)) {
        std::string n = name;
        info_.addMethod({name, [fn, n](Component& c, const MessageArg& arg) {
                             (static_cast<T&>(c).*fn)(messageArgAs<A>(arg, n));
                         }});
        return *this;
    }

    TypeInfo& info() { return info_; }

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    using BuiltinMessage = std::function<void(Component&, const MessageArg&)>;
    struct Builtin {
        Component::Hook hook;
        BuiltinMessage handler;
    };

    /// Registers T under name; its static reflect(TypeBuilder<T>&) is called when it has one.
    template <class T>
    TypeBuilder<T> add(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto info = std::make_unique<TypeInfo>(name);
        info->setFactory([] { return std::static_pointer_cast<Component>(std::make_shared<T>()); });
        info->setHooks(hooksOf<T>());
        TypeInfo& ref = *info;
        byName_[name] = info.get();
        byType_[typeid(T)] = info.get();
        infos_.push_back(std::move(info));
        TypeBuilder<T> b(ref);
        if constexpr (requires(TypeBuilder<T> & tb) { T::reflect(tb); }) T::reflect(b);
        return b;
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;

    /// The hooks T overrides: naming an inherited member through T gives the base's pointer type.
    template <class T>
    static uint32_t hooksOf() {
        uint32_t h = 0;
        if constexpr (!std::is_same_v<decltype(&T::onEarlyTick), decltype(&Component::onEarlyTick)>)
            h |= Component::kEarlyTick;
        if constexpr (!std::is_same_v<decltype(&T::onPhysicsTick), decltype(&Component::onPhysicsTick)>)
            h |= Component::kPhysicsTick;
        if constexpr (!std::is_same_v<decltype(&T::onFrameTick), decltype(&Component::onFrameTick)>)
            h |= Component::kFrameTick;
        if constexpr (!std::is_same_v<decltype(&T::onLateTick), decltype(&Component::onLateTick)>)
            h |= Component::kLateTick;
        if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), decltype(&Component::onTriggerEnter)>)
            h |= Component::kTriggerEnter;
        if constexpr (!std::is_same_v<decltype(&T::onContactBegin), decltype(&Component::onContactBegin)>)
            h |= Component::kContactBegin;
        if constexpr (!std::is_same_v<decltype(&T::onAppPause), decltype(&Component::onAppPause)>)
            h |= Component::kAppPause;
        return h;
    }
    const std::vector<std::unique_ptr<TypeInfo>>& all() const { return infos_; }

    /// A message every component answers through an engine hook (e.g. "OnTriggerEnter").
    /// Only components whose class overrides `hook` receive it.
    void addBuiltinMessage(const std::string& name, Component::Hook hook, BuiltinMessage handler) {
        builtins_[name] = Builtin{hook, std::move(handler)};
    }
    const Builtin* builtinMessage(std::string_view name) const;

private:
    std::vector<std::unique_ptr<TypeInfo>> infos_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::map<std::string, Builtin, std::less<>> builtins_;
};

}  // namespace eng
