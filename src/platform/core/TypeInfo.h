#pragma once
// What the registry knows of a component class: its name, how to make one, its designer fields
// (read from content, copied with remapped references) and its methods callable by name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/MessageArg.h"

namespace eng {

class Component;
class LoadContext;
class CopyContext;

struct FieldInfo {
    std::string name;
    /// Reads the field from content; throws FieldError on a wrong type or a dangling reference.
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
    /// Copies the field from one instance to another, remapping references into a copied hierarchy.
    std::function<void(const Component&, Component&, const CopyContext&)> copy;
    /// Appends the field's value to a byte string in a fixed form (see appendDigest), for state digests.
    std::function<void(const Component&, std::string&)> digest;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&, const MessageArg&)> invoke;
};

class TypeInfo {
public:
    explicit TypeInfo(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    std::shared_ptr<Component> create() const { return factory_(); }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const std::vector<MethodInfo>& methods() const { return methods_; }
    const FieldInfo* field(std::string_view name) const;
    const MethodInfo* method(std::string_view name) const;

    // Builder use.
    void setFactory(std::function<std::shared_ptr<Component>()> f) { factory_ = std::move(f); }
    void addField(FieldInfo f);
    void addMethod(MethodInfo m);
    /// Bit set of Component::Hook that the class overrides.
    uint32_t hooks() const { return hooks_; }
    void setHooks(uint32_t h) { hooks_ = h; }

private:
    std::string name_;
    std::function<std::shared_ptr<Component>()> factory_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    uint32_t hooks_ = 0xFFFFFFFFu;
};

}  // namespace eng
