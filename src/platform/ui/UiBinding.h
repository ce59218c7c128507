#pragma once
// One entry of a UI event list (a button's onClick, an input field's onEndEdit): a method called
// by name on a target. In content:
//   {"target": "#gm", "method": "LevelCompleted"}                       every component of #gm
//   {"target": "#gm:GameManager", "method": "PanelActiveDeActive", "arg": 1}   that component only
// "arg" is optional: an integer, a float, a string or a bool.
#include <string>
#include <vector>

#include "platform/core/MessageArg.h"
#include "platform/core/Ref.h"
#include "platform/reflect/FieldTraits.h"

namespace eng {

class Component;
class GameObject;

struct UiBinding {
    Ref<GameObject> target;
    /// Set when the content named a component ("#id:Type"); then only it is called.
    Ref<Component> component;
    std::string method;
    MessageArg argument;

    /// Calls the method with `arg` when it holds a value, else with the binding's own argument.
    /// Throws NullReference when the target is gone; faults of the callee are contained by the
    /// engine's dispatcher and logged.
    void invoke(const MessageArg& arg = {}) const;
};

/// Calls every binding in order, each inside the dispatcher under `owner` and `callback`, so one
/// failing binding is logged and the next still runs.
void invokeAll(Component& owner, const char* callback, const std::vector<UiBinding>& list, const MessageArg& arg = {});

template <>
struct FieldTraits<UiBinding> {
    static void read(const Json& j, UiBinding& v, LoadContext& ctx);
    static void copy(const UiBinding& s, UiBinding& d, const CopyContext& ctx);
};

}  // namespace eng
