#include "app/FlightTrace.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "race/GameManager.h"
#include "ragdoll/RagdollHelper.h"
#include "runners/AIPlayer.h"
#include "runners/Player.h"

namespace app {

FlightTrace::FlightTrace(eng::Engine& engine, std::FILE* out) : engine_(engine), out_(out), hash_(engine) {}

void FlightTrace::num(double v) {
    char buf[32];
    // Shortest form that reads back as the same float.
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    line_.append(buf, r.ptr);
}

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
    std::snprintf(head, sizeof head, "{\"frame\": %ld, \"t\": %lld.%06lld, \"race\": %d, \"scene\": ", frame,
                  static_cast<long long>(clock.nowUs() / 1000000), static_cast<long long>(clock.nowUs() % 1000000),
                  race);
    line_ += head;
    line_ += nlohmann::json(engine_.scenes().currentName()).dump();
    line_ += ", \"runners\": [";
    const eng::Camera* cam = eng::Camera::main(engine_);
    runners(cam);
    int cars = 0;
    for (const eng::GameObject* o : engine_.findGameObjectsWithTag("Car")) {
        const eng::Transform* p = o->transform().parent();
        if (!p || p->gameObject().tag() != "Car") ++cars;
    }
    line_ += "], \"cars\": " + std::to_string(cars) + ", \"camera\": ";
    if (cam) {
        const eng::Vec3 p = cam->transform().position();
        vec(&p.x, 3);
    } else {
        line_ += "null";
    }
    line_ += ", \"hash\": \"" + StateHash::hex(hash_.compute()) + "\"}\n";
    std::fwrite(line_.data(), 1, line_.size(), out_);
}

void FlightTrace::runners(const eng::Camera* cam) {
    game::GameManager* gm = game::GameManager::_instance.tryGet();
    if (!gm || !gm->gameObject().activeInHierarchy()) return;
    const eng::Ref<eng::Image>* bars[4] = {&gm->Progress0, &gm->Progress1, &gm->Progress2, &gm->Progress3};
    bool first = true;
    for (size_t k = 0; k < gm->_players.size(); ++k) {
        const eng::Transform* tracked = gm->_players[k].tryGet();
        const eng::Transform* root = tracked ? tracked->parent() : nullptr;
        if (!root) continue;
        const eng::GameObject& o = root->gameObject();
        std::string name;
        bool finished = false;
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
        line_ += "{\"name\": " + nlohmann::json(name).dump() + ", \"pos\": ";
        vec(&pos.x, 3);
        line_ += ", \"screen\": ";
        const eng::Vec3 s = cam ? cam->worldToScreenPoint(pos) : eng::Vec3(0.0f);
        if (cam && s.z > 0 && cam->pixelWidth() > 0 && cam->pixelHeight() > 0) {
            const float v[2] = {s.x / static_cast<float>(cam->pixelWidth()),
                                1.0f - s.y / static_cast<float>(cam->pixelHeight())};
            vec(v, 2);
        } else {
            line_ += "null";
        }
        line_ += std::string(", \"ragdolled\": ") + (rag && rag->ragdolled() ? "true" : "false") + ", \"bar\": ";
        num(bar ? bar->fillAmount() : 0.0);
        line_ += std::string(", \"finished\": ") + (finished ? "true" : "false") + "}";
    }
}

}  // namespace app
