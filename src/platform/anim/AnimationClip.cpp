/*
 * Turns clip JSON into per-bone key lists and samples them at a given time. Parsing checks that
 * key times rise strictly within the clip and prepares one slerp per rotation key. Sampling wraps
 * the time into the loop, finds the two keys around it and blends them, and the last key leads
 * back to the first. A bone without keys gives no value, so the caller chooses the fallback.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace eng {

namespace {

// The key pair around t and the fraction between them; past the last key the loop closes
// back onto the first key at the clip's end.
template <class Key>
std::pair<const Key*, std::pair<const Key*, float>> around(const std::vector<Key>& keys, float t, float length) {
    // Needs a non-empty, sorted list and a t already wrapped into the loop. The first key later
    // than t is found, so a t exactly on a key starts that key's span.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    if (next == keys.begin()) {
        // Before the first key, the last key counts as one loop earlier. With length 0.6, keys at
        // 0.1 and 0.4 and t 0.05, it sits at -0.2 and the fraction is 0.25 / 0.3, about 0.83.
        float at = keys.back().time - length, span = keys.front().time - at;
        return {&keys.back(), {&keys.front(), span > 1e-6f ? (t - at) / span : 1.0f}};
    }
    const Key& a = *(next - 1);
    const Key& b = next == keys.end() ? keys.front() : *next;
    float bt = next == keys.end() ? length + keys.front().time : b.time;
    float span = bt - a.time;
    float f = span > 1e-6f ? (t - a.time) / span : 0.0f;
    return {&a, {&b, f}};
}

float loopTime(float t, float length) { return math::repeat(t, length); }

}  // namespace

AnimationClip AnimationClip::parse(const nlohmann::json& doc, const std::string& file) {
    auto fail = [&](const std::string& what) { return std::runtime_error(file + ": " + what); };
    if (!doc.is_object()) throw fail("a clip must be a JSON object");
    AnimationClip clip;
    if (!doc.contains("length") || !doc["length"].is_number() || doc["length"].get<double>() <= 0)
        throw fail("\"length\" must be a number greater than 0");
    clip.length_ = doc["length"].get<float>();
    if (!doc.contains("bones")) return clip;
    if (!doc["bones"].is_object()) throw fail("\"bones\" must be an object");
    for (auto it = doc["bones"].begin(); it != doc["bones"].end(); ++it) {
        auto bone = humanBoneFromName(it.key());
        if (!bone) throw fail("unknown humanoid bone '" + it.key() + "'");
        const auto& track = it.value();
        auto keysOf = [&](const char* name, auto&& add) {
            if (!track.contains(name)) return;
            const auto& keys = track[name];
            if (!keys.is_array()) throw fail(it.key() + "." + name + " must be a list of keys");
            // Starting below zero lets a first key at time 0 pass the strict rise test.
            float last = -1;
            for (const auto& k : keys) {
                if (!k.is_array() || k.size() != 4 ||
                    !std::all_of(k.begin(), k.end(), [](const auto& x) { return x.is_number(); }))
                    throw fail(it.key() + "." + name + ": a key is [time, x, y, z]");
                float t = k[0].get<float>();
                if (t < 0 || t > clip.length_ || t <= last)
                    throw fail(it.key() + "." + name + ": key times must rise within 0..length");
                last = t;
                add(t, Vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>()));
            }
        };
        auto i = static_cast<size_t>(*bone);
        keysOf("rotation", [&](float t, Vec3 e) { clip.rotations_[i].push_back({t, math::euler(e)}); });
        keysOf("position", [&](float t, Vec3 p) { clip.positions_[i].push_back({t, p}); });
        const auto& keys = clip.rotations_[i];
        // Entry k runs from key k to its successor, wrapping at the end, so rotation() can index
        // spans by the earlier key.
        for (size_t k = 0; k < keys.size(); ++k)
            clip.spans_[i].push_back(math::slerpEnds(keys[k].rotation, keys[(k + 1) % keys.size()].rotation));
    }
    return clip;
}

std::optional<Quat> AnimationClip::rotation(HumanBone bone, float t) const {
    const auto& keys = rotations_[static_cast<size_t>(bone)];
    if (keys.empty()) return std::nullopt;
    if (keys.size() == 1) return keys.front().rotation;
    Sample& last = lastRotation_[static_cast<size_t>(bone)];
    const auto bits = std::bit_cast<uint32_t>(t);
    // The valid flag matters because zeroed timeBits equal those of time 0, which would otherwise
    // return an identity never sampled.
    if (last.valid && last.timeBits == bits) return last.rotation;
    auto [a, bf] = around(keys, loopTime(t, length_), length_);
    // Only the earlier key's index and the fraction are needed, since the span already holds both
    // ends.
    last.rotation = math::slerp(spans_[static_cast<size_t>(bone)][static_cast<size_t>(a - keys.data())], bf.second);
    last.timeBits = bits;
    last.valid = true;
    return last.rotation;
}

std::optional<Vec3> AnimationClip::position(HumanBone bone, float t) const {
    const auto& keys = positions_[static_cast<size_t>(bone)];
    if (keys.empty()) return std::nullopt;
    if (keys.size() == 1) return keys.front().offset;
    auto [a, bf] = around(keys, loopTime(t, length_), length_);
    return math::lerp(a->offset, bf.first->offset, bf.second);
}

}  // namespace eng
