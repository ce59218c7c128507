#pragma once
// Draws a mesh with a list of materials: sub-mesh i with material i (extra materials draw the
// last sub-mesh again). The content's "materials" are the shared materials; materials() hands
// out this renderer's own copies, made on first access.
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace eng {

class MeshRenderer : public Component {
public:
    /// A primitive name ("box", "sphere", "capsule", "cylinder", "plane", "quad") or a mesh file.
    Asset<Mesh> mesh;
    bool castShadows = true;
    bool receiveShadows = true;

    /// The materials as shared with other renderers.
    const std::vector<Asset<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<Asset<Material>> list);
    /// This renderer's own materials: every shared one is replaced by a copy the first time.
    std::vector<Asset<Material>>& materials();
    /// Replaces the list; the given materials are used as they are, copies or shared.
    void setMaterials(std::vector<Asset<Material>> list);
    /// The first shared material; throws NullReference when there is none.
    Material& sharedMaterial() const;
    /// The first own material (copied on first access); throws NullReference when there is none.
    Material& material();

    /// The list as it is drawn (no copies made).
    const std::vector<Asset<Material>>& drawnMaterials() const { return materials_; }

    static void reflect(TypeBuilder<MeshRenderer>& t) {
        t.field("mesh", &MeshRenderer::mesh)
            .field("materials", &MeshRenderer::materials_)
            .field("castShadows", &MeshRenderer::castShadows)
            .field("receiveShadows", &MeshRenderer::receiveShadows);
    }

private:
    void forgetUnused();
    std::vector<Asset<Material>> materials_;
    // The copies this renderer made, so that a second access does not copy them again.
    std::vector<const Material*> own_;
};

}  // namespace eng
