/*
 * Builds a scene file once, then answers each copy() with new objects made from that build and its
 * settings.
 */
#include "platform/scene/ScenePrototype.h"
#include "platform/scene/SceneHost.h"

namespace eng {

ScenePrototype::ScenePrototype(SceneHost& engine, const std::string& contentPath) : engine_(engine) {
    BuiltObjects built = SceneLoader::buildPrototype(engine, contentPath);
    objects_ = std::move(built.objects);
    settings_ = std::move(built.settings);
    order_.reserve(objects_.size());
    // These pointers are valid as long as objects_ holds the objects, so the two must change
    // together.
    for (const auto& o : objects_) order_.push_back(o.get());
}

ScenePrototype::~ScenePrototype() = default;

BuiltObjects ScenePrototype::copy() const {
    BuiltObjects out;
    out.objects = engine_.copyObjects(order_);
    out.settings = settings_;
    return out;
}

}  // namespace eng
