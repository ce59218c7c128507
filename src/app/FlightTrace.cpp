/*
 * Builds one line of JSON per frame by hand: write() clears a reused buffer, and the helpers
 * append their pieces to it strictly in output order before the finished line goes to the
 * LineFile. Positions are projected with the main camera's matrices into viewport coordinates.
 * Each helper writes a complete value, null included, so the line stays well formed when there is
 * no camera, no race or nothing to draw.
 */
#include "app/FlightTrace.h"

#include <charconv>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/LayerMask.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "race/GameManager.h"
#include "ragdoll/RagdollHelper.h"
#include "runners/AIPlayer.h"
#include "runners/Player.h"

namespace app {

namespace {

/// Appends s as a JSON string.
void appendString(std::string& out, const std::string& s) {
    out += '"';
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // Bytes from 0x80 up are negative where char is signed; the unsigned cast below keeps
            // them out of the control range, so UTF-8 text passes through unchanged.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

// The engine and the file are held by reference and must outlive the trace.
FlightTrace::FlightTrace(eng::Engine& engine, LineFile& out) : engine_(engine), out_(out), hash_(engine) {}

// The value is narrowed to float first, so a float 0.1 widened by the caller prints as 0.1 and not
// as 0.10000000149011612.
void FlightTrace::num(double v) {
    char buf[32];
    // Shortest form that reads back as the same float.
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    line_.append(buf, r.ptr);
}

// Reads n consecutive floats; callers pass the address of a vector's x and rely on y and z
// following it in memory.
void FlightTrace::vec(const float* v, int n) {
    line_ += '[';
    for (int i = 0; i < n; ++i) {
        if (i) line_ += ", ";
        num(v[i]);
    }
    line_ += ']';
}

void FlightTrace::write(long frame, int race) {
    line_.clear();
    const auto& clock = engine_.time();
    char head[96];
    // Whole microseconds are split with integer arithmetic, and the padding keeps leading zeros:
    // 1016667 prints as 1.016667 and 16667 as 0.016667.
    std::snprintf(head, sizeof head, "{\"frame\": %ld, \"t\": %lld.%06lld, \"race\": %d, \"scene\": ", frame,
                  static_cast<long long>(clock.nowUs() / 1000000), static_cast<long long>(clock.nowUs() % 1000000),
                  race);
    line_ += head;
    appendString(line_, engine_.scenes().currentName());
    line_ += ", \"runners\": [";
    const eng::Camera* cam = eng::Camera::main(engine_);
    runners(cam);
    int cars = 0;
    // A tagged object directly under another tagged one is part of the same car, so a car whose
    // child also carries the tag counts once.
    for (const eng::GameObject* o : engine_.findGameObjectsWithTag("Car")) {
        const eng::Transform* p = o->transform().parent();
        if (!p || p->gameObject().tag() != "Car") ++cars;
    }
    line_ += "], \"cars\": ";
    line_ += std::to_string(cars);
    line_ += ", \"camera\": ";
    if (cam) {
        const eng::Vec3 p = cam->transform().position();
        vec(&p.x, 3);
    } else {
        line_ += "null";
    }
    line_ += ", \"hash\": \"";
    line_ += StateHash::hex(hash_.compute());
    line_ += "\"}";
    out_.append(line_);
}

// Divides by w, then maps -1..1 to 0..1 with y flipped: clip x 2, y 1, w 4 gives 0.75, 0.375.
// Points outside the view are not clamped and fall outside 0..1.
void FlightTrace::screenPoint(const eng::Vec3& p, const eng::Mat4& viewProjection) {
    const eng::Vec4 clip = viewProjection * eng::Vec4(p, 1.0f);
    // At or behind the camera plane the division would fail or mirror the point.
    if (clip.w <= 0) {
        line_ += "null";
        return;
    }
    const float v[2] = {clip.x / clip.w * 0.5f + 0.5f, 0.5f - clip.y / clip.w * 0.5f};
    vec(v, 2);
}

void FlightTrace::box(const eng::GameObject& root, const eng::Mat4& viewProjection) {
    // The limits start inverted, so that the first projected corner replaces both, and lo.x still
    // above hi.x at the end means that nothing was projected.
    eng::Vec2 lo(1e30f), hi(-1e30f);
    for (const eng::MeshRenderer* r : root.getComponentsInChildren<eng::MeshRenderer>()) {
        const eng::Mesh* mesh = r->mesh.tryGet();
        if (!mesh || !r->enabled()) continue;
        // Labels and shadows hang under the runner on the ignore-rays layer, their parts too.
        bool body = true;
        // Checks the mesh's object and every ancestor below the root, since a label's part may be
        // on another layer than the label itself. The root's own layer is not looked at.
        for (const eng::Transform* t = &r->transform(); t && t != &root.transform(); t = t->parent())
            if (t->gameObject().layer() == eng::layers::kIgnoreRaycast) body = false;
        if (!body) continue;
        const eng::Mat4 model = r->transform().localToWorldMatrix();
        const eng::Bounds& b = mesh->bounds();
        for (int i = 0; i < 8; ++i) {
            // The three bits of i pick the signs of x, y and z: i = 5 gives +x, -y, +z. All eight
            // corners are needed because rotation and perspective can make any of them the
            // outermost.
            const eng::Vec3 corner = b.center + b.extents * eng::Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
            const eng::Vec4 clip = viewProjection * (model * eng::Vec4(corner, 1.0f));
            // A body partly behind the camera gets the box of its remaining corners.
            if (clip.w <= 0) continue;
            const eng::Vec2 v(clip.x / clip.w * 0.5f + 0.5f, 0.5f - clip.y / clip.w * 0.5f);
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
    }
    if (lo.x > hi.x) {
        line_ += "null";
        return;
    }
    const float v[4] = {lo.x, lo.y, hi.x, hi.y};
    vec(v, 4);
}

void FlightTrace::runners(const eng::Camera* cam) {
    game::GameManager* gm = game::GameManager::_instance.tryGet();
    // Returning without appending leaves the array that write() opened empty.
    if (!gm || !gm->gameObject().activeInHierarchy()) return;
    // Matched to the runners by index; a runner past the fourth, or one whose bar is missing, is
    // written with bar 0.
    const eng::Ref<eng::Image>* bars[4] = {&gm->Progress0, &gm->Progress1, &gm->Progress2, &gm->Progress3};
    // One view-projection for every runner; clip w is the distance in front of the camera.
    const eng::Mat4 viewProjection = cam ? cam->projectionMatrix() * cam->worldToCameraMatrix() : eng::Mat4(1.0f);
    // Skipped entries would make k > 0 a wrong test for the comma, hence a flag.
    bool first = true;
    for (size_t k = 0; k < gm->_players.size(); ++k) {
        // The list holds a transform inside the runner; the components read below sit on its
        // parent.
        const eng::Transform* tracked = gm->_players[k].tryGet();
        const eng::Transform* root = tracked ? tracked->parent() : nullptr;
        if (!root) continue;
        const eng::GameObject& o = root->gameObject();
        std::string name;
        bool finished = false;
        // A runner with neither component is still written, with an empty name and as not
        // finished.
        if (const auto* p = o.getComponent<game::Player>()) {
            name = p->Playername;
            finished = p->isCompleted;
        } else if (const auto* ai = o.getComponent<game::AIPlayer>()) {
            name = ai->Playername;
            finished = ai->isCompleted;
        }
        const auto* rag = o.getComponent<game::RagdollHelper>();
        const eng::Image* bar = k < 4 ? bars[k]->tryGet() : nullptr;
        const eng::Vec3 pos = tracked->position();
        if (!first) line_ += ", ";
        first = false;
        line_ += "{\"name\": ";
        appendString(line_, name);
        line_ += ", \"pos\": ";
        vec(&pos.x, 3);
        line_ += ", \"screen\": ";
        if (cam) screenPoint(pos, viewProjection);
        else line_ += "null";
        line_ += ", \"depth\": ";
        // Without a camera the matrix is only a placeholder identity, so the depth is written as 0
        // and the projected fields as null.
        num(cam ? (viewProjection * eng::Vec4(pos, 1.0f)).w : 0.0f);
        line_ += ", \"box\": ";
        if (cam) box(o, viewProjection);
        else line_ += "null";
        line_ += ", \"label\": ";
        const auto* label = o.getComponentInChildren<eng::TextMesh>();
        if (cam && label) screenPoint(label->transform().position(), viewProjection);
        else line_ += "null";
        line_ += rag && rag->ragdolled() ? ", \"ragdolled\": true, \"bar\": " : ", \"ragdolled\": false, \"bar\": ";
        num(bar ? bar->fillAmount() : 0.0);
        line_ += finished ? ", \"finished\": true}" : ", \"finished\": false}";
    }
}

}  // namespace app
