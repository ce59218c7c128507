#pragma once
// The traffic library's entry point for the program.
namespace eng {
class TypeRegistry;
}

namespace game {

/// Adds the traffic component classes.
void registerTrafficTypes(eng::TypeRegistry& registry);

}  // namespace game
