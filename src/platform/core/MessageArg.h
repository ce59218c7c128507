#pragma once
// The one argument a message, a button binding or a scheduled call may carry.
#include <string>
#include <variant>

namespace eng {

class Component;
class GameObject;

using MessageArg = std::variant<std::monostate, int, float, bool, std::string, Component*, GameObject*>;

}  // namespace eng
