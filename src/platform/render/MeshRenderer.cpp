/*
 * Swaps shared materials for this renderer's own copies on first access through materials(),
 * leaving the shared ones untouched. own_ records which addresses in the list are such copies, and
 * each method here that changes the list ends in forgetUnused(), so own_ never names a material
 * that has left it.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace eng {

void MeshRenderer::forgetUnused() {
    // A copy that left the list may be freed; its address must not count as ours later.
    std::erase_if(own_, [&](const Material* m) {
        return std::none_of(materials_.begin(), materials_.end(), [&](const auto& a) { return a.tryGet() == m; });
    });
}

void MeshRenderer::setSharedMaterials(std::vector<Asset<Material>> list) {
    materials_ = std::move(list);
    forgetUnused();
}

void MeshRenderer::setMaterials(std::vector<Asset<Material>> list) {
    materials_ = std::move(list);
    forgetUnused();
}

std::vector<Asset<Material>>& MeshRenderer::materials() {
    for (auto& slot : materials_) {
        const Material* m = slot.tryGet();
        // Empty slots stay empty, and a copy made earlier is kept, so edits to it survive later
        // calls.
        if (!m || std::find(own_.begin(), own_.end(), m) != own_.end()) continue;
        auto copy = std::make_shared<Material>(*m);
        copy->name = m->name + " (instance)";
        // A raw address only; the slot below takes ownership.
        own_.push_back(copy.get());
        slot = Asset<Material>(std::move(copy));
    }
    forgetUnused();
    return materials_;
}

Material& MeshRenderer::sharedMaterial() const {
    if (materials_.empty()) throw NullReference("renderer on '" + gameObject().name() + "' has no material");
    return materials_.front().get();
}

Material& MeshRenderer::material() {
    auto& list = materials();
    if (list.empty()) throw NullReference("renderer on '" + gameObject().name() + "' has no material");
    return list.front().get();
}

}  // namespace eng
