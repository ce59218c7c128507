#include "platform/render/Shaders.h"

#include <initializer_list>
#include <string>

namespace eng::shaders {

namespace {

// The first line of every program (Mesa hands out GLSL ES 3.20 when 3.00 is asked), and the
// precision of a fragment program's floats unless it says otherwise.
constexpr const char* kVersion = "#version 300 es\n";
constexpr const char* kFragmentPrecision = "precision highp float;\n";
// An instanced mesh's position and per-instance model matrix (vertex attributes 0 and 3 to 6),
// and the camera's view-projection.
constexpr const char* kInstancedMesh = R"(layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
mat4 instanceModel() { return mat4(aModel0, aModel1, aModel2, aModel3); }
)";
// The projected blob's opacity at a point of the projector's box (-1 to 1 on each axis): soft
// towards the box's sides and towards its near and far faces.
constexpr const char* kBlobAlpha = R"(float blobAlpha(vec3 p, float alpha) {
    float blob = 1.0 - smoothstep(0.35, 1.0, length(p.xy));
    return alpha * blob * (1.0 - smoothstep(0.7, 1.0, abs(p.z)));
}
)";

std::string joined(std::initializer_list<const char*> parts) {
    std::string source;
    for (const char* part : parts) source += part;
    return source;
}
std::string vertex(std::initializer_list<const char*> parts) { return kVersion + joined(parts); }
std::string fragment(std::initializer_list<const char*> parts) {
    return kVersion + (kFragmentPrecision + joined(parts));
}

}  // namespace

const std::string kLitVertex = vertex({kInstancedMesh, R"(layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef SHADOWS
uniform mat4 uLightViewProj;
out vec4 vShadow;
#endif
#ifndef UNLIT
out vec3 vNormal;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
#if defined(FOG) || defined(GRADIENT) || defined(SPECULAR)
#define WORLD
out vec3 vWorld;
#endif
void main() {
    mat4 model = instanceModel();
    vec4 world = model * vec4(aPos, 1.0);
#ifdef WORLD
    vWorld = world.xyz;
#endif
#ifndef UNLIT
    vNormal = mat3(model) * aNormal;
#endif
#ifdef TEXTURED
    vUv = aUv;
#endif
#ifdef SHADOWS
    vShadow = uLightViewProj * world;
#endif
    gl_Position = uViewProj * world;
}
)"});

// Each feature is compiled in or out (a software renderer runs both sides of a branch).
const std::string kLitFragment = fragment({R"(precision highp sampler2DShadow;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
#ifdef TEXTURED
uniform sampler2D uMainTex;
in vec2 vUv;
#endif
#ifdef SPECULAR
uniform float uGloss;
#endif
#ifdef SHADOWS
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
in vec4 vShadow;
#endif
#ifdef FOG
uniform vec3 uFogColor;
uniform vec2 uFog;
#endif
#ifdef GRADIENT
uniform vec4 uColorTop;
uniform vec2 uGradientY;
#endif
#ifndef UNLIT
in vec3 vNormal;
#endif
#if defined(FOG) || defined(GRADIENT) || defined(SPECULAR)
in vec3 vWorld;
#endif
out vec4 fragColor;

#ifdef SHADOWS
float shadowAt(vec3 n) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, -uLightDir), 0.0, 1.0);
    p.z -= 0.0015 + 0.004 * slope;
    return texture(uShadowMap, p);
}
#endif

void main() {
    vec4 base = uColor;
#ifdef GRADIENT
    base = mix(base, uColorTop, smoothstep(uGradientY.x, uGradientY.y, vWorld.y));
#endif
#ifdef TEXTURED
    base *= texture(uMainTex, vUv);
#endif
#ifdef UNLIT
    vec3 color = base.rgb;
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uLightDir), 0.0);
    float lit = 1.0;
#ifdef SHADOWS
    if (ndl > 0.0) lit = mix(1.0, shadowAt(n), uShadowStrength);
#endif
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 color = base.rgb * (ambient + uLightColor * ndl * lit);
#ifdef SPECULAR
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 h = normalize(v - uLightDir);
    float specular = pow(max(dot(n, h), 0.0), 8.0 + uGloss * 56.0) * uGloss * ndl * lit;
    color += uLightColor * specular * 0.6;
#endif
#endif
#ifdef FOG
    float f = clamp((distance(uCameraPos, vWorld) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    color = mix(color, uFogColor, f);
#endif
    fragColor = vec4(color, base.a);
}
)"});

const std::string kPositionVertex = vertex({kInstancedMesh, R"(void main() {
    gl_Position = uViewProj * instanceModel() * vec4(aPos, 1.0);
}
)"});

const std::string kDepthFragment = fragment({R"(precision mediump float;
void main() {}
)"});

const std::string kSpriteVertex = vertex({R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aRect;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec4 vRect;
void main() {
    vUv = aUv;
    vColor = aColor;
    vRect = aRect;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)"});

// One program per mode (MODE 0 colour, 1 colour x texture, 2 colour with the font atlas as alpha,
// 3 soft round dot, 4 rounded rectangle: vRect is its half size in pixels and corner radius, uv the
// pixel offset from the centre).
const std::string kSpriteFragment = fragment({R"(uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
in vec4 vRect;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#if MODE == 1
    c *= texture(uTex, vUv);
#elif MODE == 2
    c.a *= texture(uTex, vUv).r;
#elif MODE == 3
    float d = length(vUv * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.55, 1.0, d);
#elif MODE == 4
    vec2 q = abs(vUv) - (vRect.xy - vRect.z);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRect.z;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
#endif
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)"});

const std::string kProjectorFragment = fragment({kBlobAlpha, R"(uniform highp sampler2D uDepth;
uniform mat4 uInvViewProj;
uniform mat4 uWorldToProjector;
uniform vec2 uScreen;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    vec2 uv = gl_FragCoord.xy / uScreen;
    float depth = texture(uDepth, uv).r;
    if (depth >= 1.0) discard;
    vec4 world = uInvViewProj * vec4(vec3(uv, depth) * 2.0 - 1.0, 1.0);
    vec3 p = (uWorldToProjector * vec4(world.xyz / world.w, 1.0)).xyz;
    if (any(greaterThan(abs(p), vec3(1.0)))) discard;
    float a = blobAlpha(p, uColor.a);
    if (a <= 0.002) discard;
    fragColor = vec4(uColor.rgb, a);
}
)"});

const std::string kBlobVertex = vertex({kInstancedMesh, R"(out vec3 vWorld;
void main() {
    vec4 world = instanceModel() * vec4(aPos, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProj * world;
}
)"});

// The blob of kProjectorFragment at the quad's own point instead of the scene depth's.
const std::string kBlobFragment = fragment({kBlobAlpha, R"(uniform mat4 uWorldToProjector;
uniform vec4 uColor;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    vec3 p = (uWorldToProjector * vec4(vWorld, 1.0)).xyz;
    if (any(greaterThan(abs(p), vec3(1.0)))) discard;
    float a = blobAlpha(p, uColor.a);
    if (a <= 0.002) discard;
    fragColor = vec4(uColor.rgb, a);
}
)"});

const std::string kGlowVertex = vertex({kInstancedMesh, R"(layout(location = 2) in vec2 aUv;
out vec2 vUv;
void main() {
    vUv = aUv * 2.0 - 1.0;
    gl_Position = uViewProj * instanceModel() * vec4(aPos, 1.0);
}
)"});

// Premultiplied for additive blending: the light's colour times its strength times the falloff.
const std::string kGlowFragment = fragment({R"(precision mediump float;
uniform vec4 uColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
    float f = 1.0 - clamp(dot(vUv, vUv), 0.0, 1.0);
    f *= f;
    if (f <= 0.002) discard;
    fragColor = vec4(uColor.rgb * (uColor.a * f), 1.0);
}
)"});

std::string withDefines(const std::string& source, const std::string& defines) {
    const size_t line = source.find('\n') + 1;  // after the #version line, which must come first
    return source.substr(0, line) + defines + source.substr(line);
}

}  // namespace eng::shaders
