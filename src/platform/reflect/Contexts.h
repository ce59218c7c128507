#pragma once
// What field readers and copiers may ask of the loader and of the copier.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace eng {

class Engine;
class GameObject;
class Component;

/// A field value that does not fit its field: wrong type, dangling reference, missing file.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A field whose cause the loader already reported in this file (a broken template met again):
/// the field fails without another line.
class ReportedFieldError : public FieldError {
public:
    using FieldError::FieldError;
};

class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual Engine& engine() = 0;
    /// The object with this id in the file being loaded, or nullptr.
    virtual GameObject* object(const std::string& id) = 0;
    /// Root of the template at this content path (loaded once, then cached); throws FieldError.
    virtual GameObject* templateRoot(const std::string& path) = 0;
    /// An asset of the given type at this content path; throws FieldError.
    virtual std::shared_ptr<void> asset(std::type_index type, const std::string& path) = 0;
};

class CopyContext {
public:
    /// The copy of an object of the copied hierarchy, or the object itself when it lies outside.
    GameObject* map(GameObject* original) const {
        auto it = objects.find(original);
        return it == objects.end() ? original : it->second;
    }
    Component* map(Component* original) const {
        auto it = components.find(original);
        return it == components.end() ? original : it->second;
    }
    std::unordered_map<GameObject*, GameObject*> objects;
    std::unordered_map<Component*, Component*> components;
};

}  // namespace eng
