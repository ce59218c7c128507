/*
 * Writes the watched state into one reused byte string in a fixed order and hashes it once at the
 * end. compute() first has refresh() bring the tracked list up to date, then writes each component
 * by its type, with fields() doing the shared part for runner components. The order of the appends
 * is part of the digest, so moving one changes the values.
 */
#include "app/StateHash.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/TypeRegistry.h"
#include "ragdoll/RagdollHelper.h"
#include "runners/AIPlayer.h"
#include "runners/Player.h"

namespace app {

StateHash::StateHash(eng::Engine& engine)
    : engine_(engine),
      body_(engine.types().find(typeid(eng::RigidBody))),
      player_(engine.types().find(typeid(game::Player))),
      ai_(engine.types().find(typeid(game::AIPlayer))),
      ragdoll_(engine.types().find(typeid(game::RagdollHelper))) {}

void StateHash::fields(const eng::Component& c) {
    eng::appendDigest(bytes_, c.creationIndex());
    eng::appendDigest(bytes_, c.enabled());
    for (const auto& f : c.type()->fields()) f.digest(c, bytes_);
    eng::appendDigest(bytes_, c.transform().position());
    eng::appendDigest(bytes_, c.transform().rotation());
}

void StateHash::refresh() {
    // Erasing keeps the order of the remaining entries, which the digest depends on.
    std::erase_if(tracked_, [](const eng::Ref<eng::Component>& r) { return !r.alive(); });
    const auto& all = engine_.components();
    // Walks back from the newest component to the first one not yet looked at: with scanned_ at 7
    // and indices 5, 7, 8, 9 it stops at i = 2, and the loop below takes 8 and 9.
    size_t i = all.size();
    while (i > 0 && all[i - 1]->creationIndex() > scanned_) --i;
    for (; i < all.size(); ++i) {
        eng::Component* c = all[i];
        // Advances for untracked types too, so they are not looked at again.
        scanned_ = std::max(scanned_, c->creationIndex());
        const eng::TypeInfo* t = c->type();
        if ((t == body_ || t == player_ || t == ai_ || t == ragdoll_) && !c->destroyed()) tracked_.emplace_back(c);
    }
}

uint64_t StateHash::compute() {
    bytes_.clear();
    const auto& clock = engine_.time();
    eng::appendDigest(bytes_, clock.nowUs());
    eng::appendDigest(bytes_, clock.timeScale());
    eng::appendDigest(bytes_, engine_.random().seedValue());
    eng::appendDigest(bytes_, engine_.random().draws());
    refresh();
    for (const auto& ref : tracked_) {
        const eng::Component* c = ref.tryGet();
        if (!c) continue;
        const eng::TypeInfo* t = c->type();
        if (t == body_) {
            const auto& b = static_cast<const eng::RigidBody&>(*c);
            // The index ties each pose to its body: two bodies that swap poses give different
            // bytes.
            eng::appendDigest(bytes_, c->creationIndex());
            eng::appendDigest(bytes_, b.position());
            eng::appendDigest(bytes_, b.rotation());
            eng::appendDigest(bytes_, b.velocity());
            eng::appendDigest(bytes_, b.angularVelocity());
        } else if (t == player_) {
            fields(*c);
            eng::appendDigest(bytes_, static_cast<const game::Player&>(*c).lastMovement());
        } else if (t == ai_) {
            fields(*c);
            eng::appendDigest(bytes_, static_cast<const game::AIPlayer&>(*c).facing());
        } else if (t == ragdoll_) {
            fields(*c);
        }
    }
    return XXH3_64bits(bytes_.data(), bytes_.size());
}

std::string StateHash::hex(uint64_t h) {
    // Room for 16 digits and the terminating null.
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace app
