/*
 * Resolves UI event bindings read from content and calls them by name. FieldTraits reads a binding
 * from JSON into object and component references, a method name and an optional argument, and copy
 * remaps those references for a duplicate. When the event fires, invokeAll runs each binding
 * through the engine's dispatcher, and invoke chooses between one component's registered method
 * and a message to the target object.
 */
#include "platform/ui/UiBinding.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeInfo.h"

namespace eng {

void UiBinding::invoke(const MessageArg& arg) const {
    const MessageArg& a = std::holds_alternative<std::monostate>(arg) ? argument : arg;
    if (component.raw()) {
        Component& c = component.get();
        // A missing method throws before the inner dispatch, so the error reaches the caller;
        // under invokeAll that is the dispatch made for the owner.
        const MethodInfo* m = c.type() ? c.type()->method(method) : nullptr;
        if (!m) throw std::runtime_error("'" + c.typeName() + "' has no method '" + method + "'");
        c.engine().dispatch(c, m->name.c_str(), [&] { m->invoke(c, a); });
        return;
    }
    target->sendMessage(method, a);
}

void invokeAll(Component& owner, const char* callback, const std::vector<UiBinding>& list, const MessageArg& arg) {
    // A callee may edit the list (or destroy the owner's object); call a copy.
    const std::vector<UiBinding> calls = list;
    for (const auto& b : calls) owner.engine().dispatch(owner, callback, [&] { b.invoke(arg); });
}

void FieldTraits<UiBinding>::read(const Json& j, UiBinding& v, LoadContext& ctx) {
    if (!j.is_object()) throwWrongType("a binding {\"target\", \"method\", \"arg\"}", j);
    for (const auto& [key, value] : j.items())
        if (key != "target" && key != "method" && key != "arg") throw FieldError("unknown binding key '" + key + "'");
    if (!j.contains("target")) throw FieldError("a binding needs a \"target\"");
    if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty())
        throw FieldError("a binding needs a \"method\" name");
    // Filled locally and moved into v at the end, so a throw halfway leaves v as it was.
    UiBinding b;
    std::string componentType;
    GameObject* o = readObjectRef(j["target"], ctx, &componentType);
    b.target = o;
    if (!componentType.empty()) {
        Component* c = findComponentByName(*o, componentType);
        if (!c) throw FieldError("'" + j["target"].get<std::string>() + "': no component " + componentType);
        b.component = c;
    }
    b.method = j["method"].get<std::string>();
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        // The integer test must precede is_number, which also accepts integers: 1 stays an int,
        // 1.5 becomes a float.
        if (a.is_boolean()) b.argument = a.get<bool>();
        else if (a.is_number_integer()) b.argument = a.get<int>();
        else if (a.is_number()) b.argument = static_cast<float>(a.get<double>());
        else if (a.is_string()) b.argument = a.get<std::string>();
        else throwWrongType("an integer, a float, a string or a bool", a);
    }
    v = std::move(b);
}

void FieldTraits<UiBinding>::copy(const UiBinding& s, UiBinding& d, const CopyContext& ctx) {
    // A reference whose object is gone becomes null instead of being passed to the map.
    d.target = s.target.tryGet() ? ctx.map(s.target.tryGet()) : nullptr;
    d.component = s.component.tryGet() ? ctx.map(s.component.tryGet()) : nullptr;
    d.method = s.method;
    d.argument = s.argument;
}

}  // namespace eng
