/*
 * Assembles the GLSL ES text of the scene's programs from string pieces, choosing features by a
 * SceneShaderKey. The key's flags become #define lines that the pieces test, while shadow
 * uniforms, varyings and one AddLight call per light are written out as text. The vertex and
 * fragment halves are generated separately but number the shadowed lights alike, so a slot names
 * the same light in both. BuildSceneProgram compiles a pair and looks up its uniforms by name.
 * AllShaderSources lists the distinct sources, including the depth, upscale, interface and
 * aim-mark ones.
 */
#include "render/scene_shaders.h"

#include <set>

#include "render/aim_mark.h"
#include "render/gl.h"
#include "render/ui_draw.h"

namespace render {

namespace {

// A skinned figure's vertex follows up to four bones. Each bone's map (the
// figure's bind space to its pose, eng::BoneMatrices) is three rows of a
// 3 x 4 matrix; the rows are blended by the weights first and the vertex moved
// once, exactly as eng::SkinVertices does on the CPU.
const char* kSkinBody = R"(
layout(location = 0) in vec3 aPos;
#if SKINNED
layout(location = 6) in uvec4 aBones;
layout(location = 7) in vec4 aWeights;
uniform vec4 uBones[3 * MAX_BONES];
vec4 gRow[3];  // the vertex's blended map, set by SkinPosition
vec3 SkinPosition() {
  ivec4 b = ivec4(aBones) * 3;
  vec4 w = aWeights;
  for (int r = 0; r < 3; ++r)
    gRow[r] = uBones[b.x + r] * w.x + uBones[b.y + r] * w.y + uBones[b.z + r] * w.z + uBones[b.w + r] * w.w;
  vec4 h = vec4(aPos, 1.0);
  return vec3(dot(gRow[0], h), dot(gRow[1], h), dot(gRow[2], h));
}
// Turned by the blended map and renormalised (after SkinPosition).
vec3 SkinNormal(vec3 n) {
  vec3 s = vec3(dot(gRow[0].xyz, n), dot(gRow[1].xyz, n), dot(gRow[2].xyz, n));
  float len = length(s);
  return len > 1e-6 ? s / len : n;
}
#else
vec3 SkinPosition() { return aPos; }
vec3 SkinNormal(vec3 n) { return n; }
#endif
)";

// The two //SHADOW_ lines are placeholders that VertexBody replaces. The second stands after world
// and vNormal are set because the inserted code reads both. gl_Position repeats the expression of
// kDepthVertexBody and is invariant in both, so the two passes give equal depths for equal inputs;
// a change to one expression belongs in the other too.
const char* kVertexBody = R"(
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aEmission;
layout(location = 5) in float aLayer;  // of the scene's texture array
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
#if TEXTURED
out vec2 vUv;
flat out float vLayer;  // one texture per triangle
#endif
out vec3 vAlbedo;    // linear
out vec3 vEmission;  // linear
#if TRANSLUCENT
out float vAlpha;    // opacity
#endif
invariant gl_Position;
//SHADOW_DECLARATIONS
void main() {
  vec3 pos = SkinPosition();
  vec3 n = SkinNormal(aNormal);
  vec4 world = uModel * vec4(pos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMat * n;
#if TEXTURED
  vUv = aUv;
  vLayer = aLayer;
#endif
  // A mesh's colour is the same at all its vertices: squaring here is the
  // same as squaring per pixel.
  vAlbedo = aColor.rgb * aColor.rgb;
  vEmission = aEmission * aEmission;
#if TRANSLUCENT
  vAlpha = aColor.a;
#endif
//SHADOW_COORDINATES
  gl_Position = uViewProj * (uModel * vec4(pos, 1.0));
}
)";

// Colours are authored in display space; lighting adds in (roughly) linear
// space and the result goes back with a gamma of 2 (sqrt), which keeps dark
// scenes readable without washing out the flashlight's pool. The player's
// exposure scales the light; their gamma bends the curve.
//
// Each light's term is a call with a constant index (written out below, no
// loop), so that a shadowed light names its own map: GLSL ES indexes samplers
// by constants only, and the compiler folds every index and branch away.
const char* kFragmentHead = R"(
precision highp float;
precision mediump sampler2DShadow;
precision mediump samplerCubeShadow;
in vec3 vWorld;
in vec3 vNormal;
#if TEXTURED
in vec2 vUv;
flat in float vLayer;
uniform mediump sampler2DArray uTex;  // the scene's textures, one layer each
#endif
in vec3 vAlbedo;
in vec3 vEmission;
#if TRANSLUCENT
in float vAlpha;
#endif
uniform vec3 uCamPos;
uniform vec3 uAmbient;  // linear
uniform vec4 uFog;      // linear rgb, density (0: no fog)
uniform vec2 uTone;     // exposure, 0.5 / gamma
#if LIGHTS > 0
uniform vec4 uLightPos[LIGHTS];
uniform vec4 uLightColor[LIGHTS];
uniform vec4 uLightDir[LIGHTS];
#endif
out vec4 fragColor;
#if LIGHTS > 0
// A spot's soft edge (a smoothstep over the outer 30 % of its cone).
float Cone(int i, vec3 l) {
  float t = clamp(dot(l, uLightDir[i].xyz) * uLightDir[i].w + uLightPos[i].w, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}
// The share of a spot's light that reaches this point: two filtered taps of
// its map (each a 2 x 2 comparison) a texel apart diagonally, at the point's
// map coordinate (from the vertex shader: the map's matrix is linear, so it
// interpolates exactly). The point was first moved off its surface along the
// normal, by a texel's width at its distance, so that a surface never
// shadows itself (the map's own depth offset is kept small: no gap opens
// between an object and the shadow at its foot).
float SpotShadow(sampler2DShadow map, vec4 c) {
  return 0.5 * (textureProj(map, c) + textureProjOffset(map, c, ivec2(1, 1)));
}
// The same for a point lamp's cube map: the depth its face stores for this
// distance along the face's axis, in one filtered tap (a 2 x 2 comparison: a
// cube lookup costs a software rasteriser about four times a plain one).
float CubeShadow(samplerCubeShadow map, vec4 params, vec3 lightPos, vec3 n) {
  vec3 r = vWorld - lightPos;
  r += n * (params.z * length(r));
  vec3 a = abs(r);
  float major = max(a.x, max(a.y, a.z));
  return texture(map, vec4(r, params.x + params.y / major));
}
// One light's diffuse light (and the flashlight's sheen) at this point.
void AddLight(int i, vec3 n, vec3 toEye, float dist2, float shadow, inout vec3 diffuse, inout vec3 highlight) {
  vec3 d = uLightPos[i].xyz - vWorld;
  float len2 = max(dot(d, d), 1e-8);
  vec3 l = d * inversesqrt(len2);
  vec4 c = uLightColor[i];
  float x2 = min(len2 * c.w, 1.0);
  float a = 1.0 - x2;
  float att = a * a / (1.0 + 8.0 * x2) * shadow;
#if CONES
  att *= Cone(i, l);
#elif SHEEN
  if (i == 0) att *= Cone(i, l);
#endif
  float ndl = max(dot(n, l), 0.0);
  diffuse += c.rgb * (att * ndl);
#if SHEEN
  if (i == 0) {
    // A faint wet sheen in the flashlight: Blinn-Phong with exponent 32,
    // by squaring (pow is dear on software rasterisers).
    vec3 v = toEye * inversesqrt(max(dist2, 1e-8));
    float s = max(dot(n, normalize(l + v)), 0.0);
    s *= s; s *= s; s *= s; s *= s; s *= s;
    highlight += c.rgb * (att * (ndl > 0.0 ? s * 0.12 : 0.0));
  }
#endif
}
#endif
)";

// Leaves main() open: FragmentBody appends the AddLight calls next, and they refer to n, toEye,
// dist2, diffuse and highlight by these names. The sampled colour is squared to become linear,
// like the vertex colour, so a texel of 0.5 scales the albedo by 0.25.
const char* kFragmentMainHead = R"(
void main() {
  vec3 albedo = vAlbedo;
#if TEXTURED
  vec3 t = texture(uTex, vec3(vUv, vLayer)).rgb;
  albedo *= t * t;
#endif
  vec3 n = normalize(vNormal);
  vec3 toEye = uCamPos - vWorld;
  float dist2 = dot(toEye, toEye);
  vec3 diffuse = uAmbient;
  vec3 highlight = vec3(0.0);
)";

// Closes main(). Fog is mixed in while the colour is still linear: with density 0.1 at distance 10
// the surface keeps exp(-1), about 37 %, and density 0 keeps all of it. The clamp to zero comes
// before the curve because sqrt and pow are undefined for negative input. A neutral gamma of 1
// makes uTone.y 0.5, which is what the sqrt branch computes without pow.
const char* kFragmentMainTail = R"(
  vec3 color = albedo * diffuse + highlight + vEmission;
  color = mix(uFog.rgb, color, exp(-uFog.w * sqrt(dist2)));
  color = max(color * uTone.x, vec3(0.0));
#if TRANSLUCENT
  float alpha = vAlpha;
#else
  float alpha = 1.0;
#endif
#if GAMMA_CURVE
  fragColor = vec4(pow(color, vec3(uTone.y)), alpha);
#else
  fragColor = vec4(sqrt(color), alpha);
#endif
}
)";

// The shadow uniforms and the per-light calls of a variant.
std::string FragmentBody(const SceneShaderKey& k) {
  std::string head = kFragmentHead, uniforms, calls;
  // Lamps start at light 1 when the flashlight holds light 0, whether or not the flashlight casts
  // a shadow.
  const int first = k.sheen ? 1 : 0;
  int slot = 0;
  // Declares the next slot's uniforms and returns the GLSL expression for the light's shadow
  // factor. Each call uses up a slot, so it must run once per shadowed light and in the key's
  // order. A spot's params are declared in the vertex shader, which applies its normal offset; a
  // cube's are declared here because its lookup is done per pixel.
  auto shadowed = [&](int light, bool cube) {
    const std::string n = std::to_string(slot), i = std::to_string(light);
    uniforms += std::string("uniform ") + (cube ? "samplerCubeShadow" : "sampler2DShadow") + " uShadowMap" + n + ";\n";
    if (cube) uniforms += "uniform vec4 uShadowParams" + n + ";\n";
    if (!cube) uniforms += "in vec4 vShadow" + n + ";\n";
    ++slot;
    // The bare n inside the cube call's text is the surface normal from main(), not the slot
    // number held by the C++ variable n.
    return cube ? "CubeShadow(uShadowMap" + n + ", uShadowParams" + n + ", uLightPos[" + i + "].xyz, n)"
                : "SpotShadow(uShadowMap" + n + ", vShadow" + n + ")";
  };
  // Example: four lights with sheen, shadowFlash, one cube and one spot. Light 0 takes slot 0 as a
  // spot map, light 1 takes slot 1 as a cube, light 2 takes slot 2 as a spot map, and light 3 gets
  // the factor 1.0 and no slot.
  for (int i = 0; i < k.lights; ++i) {
    std::string shadow = "1.0";
    if (i == 0 && k.sheen && k.shadowFlash) shadow = shadowed(i, false);
    else if (i >= first && i < first + k.shadowCubes) shadow = shadowed(i, true);
    else if (i >= first + k.shadowCubes && i < first + k.shadowCubes + k.shadowSpots) shadow = shadowed(i, false);
    calls += "  AddLight(" + std::to_string(i) + ", n, toEye, dist2, " + shadow + ", diffuse, highlight);\n";
  }
  // The uniforms go before the functions that name them.
  const std::string marker = "out vec4 fragColor;\n";
  // The marker has to stay in kFragmentHead exactly as spelled here, since the insertion point is
  // found by searching for it.
  head.insert(head.find(marker) + marker.size(), uniforms);
  return head + kFragmentMainHead + calls + kFragmentMainTail;
}

// Needs SkinPosition() defined ahead of it, which SkinDefines supplies for both the skinned and
// the rigid case.
const char* kDepthVertexBody = R"(
uniform mat4 uViewProj;
uniform mat4 uModel;
invariant gl_Position;
void main() { gl_Position = uViewProj * (uModel * vec4(SkinPosition(), 1.0)); }
)";

// Puts the two macros before kSkinBody, whose #if and array size use them. The rigid case still
// defines SkinPosition and SkinNormal, as pass-throughs, so the vertex bodies call them without a
// test.
std::string SkinDefines(bool skinned) {
  std::string s = std::string("#define SKINNED ") + (skinned ? "1" : "0") + "\n";
  s += "#define MAX_BONES " + std::to_string(kMaxSkinBones) + "\n";
  return s + kSkinBody;
}

// The #version line must come first in a GLSL ES 3.00 source, so nothing may be put before it.
// Flags are written as 0 or 1 rather than left undefined because the bodies test them with #if,
// not #ifdef.
std::string WithDefines(const SceneShaderKey& k, const char* body) {
  std::string s = "#version 300 es\n";
  s += "#define LIGHTS " + std::to_string(k.lights) + "\n";
  s += std::string("#define SHEEN ") + (k.sheen ? "1" : "0") + "\n";
  s += std::string("#define CONES ") + (k.cones ? "1" : "0") + "\n";
  s += std::string("#define TEXTURED ") + (k.textured ? "1" : "0") + "\n";
  s += std::string("#define GAMMA_CURVE ") + (k.gammaCurve ? "1" : "0") + "\n";
  s += std::string("#define TRANSLUCENT ") + (k.translucent ? "1" : "0") + "\n";
  return s + body;
}

// The spots' map coordinates for the fragment shader's lookups (in the key's
// order of shadowed lights, as FragmentBody numbers them).
std::string VertexBody(const SceneShaderKey& k) {
  std::string body = kVertexBody, declarations, coordinates;
  const int first = k.sheen ? 1 : 0;
  // The normal offset grows with the distance to the light, so the vertex stage needs the light
  // positions too. LIGHTS is above zero here for a valid key, as each shadowed light is one of the
  // draw's lights.
  if (k.ShadowCount() > 0) declarations += "uniform vec4 uLightPos[LIGHTS];\n";
  int slot = 0;
  // Writes one spot's declarations and the line that computes its map coordinate. The world
  // position is first pushed along the normal by params.x times the distance to the light: 0.01 at
  // 5 units away moves it 0.05. The result stays homogeneous, and the fragment shader's
  // textureProj does the division.
  auto spot = [&](int light) {
    const std::string n = std::to_string(slot++), i = std::to_string(light);
    declarations += "uniform mat4 uShadowMat" + n + ";\nuniform vec4 uShadowParams" + n + ";\nout vec4 vShadow" + n + ";\n";
    coordinates += "  vShadow" + n + " = uShadowMat" + n + " * vec4(world.xyz + normalize(vNormal) * (uShadowParams" + n +
                   ".x * length(uLightPos[" + i + "].xyz - world.xyz)), 1.0);\n";
  };
  if (k.sheen && k.shadowFlash) spot(0);
  // Skipping these numbers keeps the spots in step with FragmentBody. With shadowFlash, one cube
  // and one spot, the flashlight takes 0, the cube keeps 1 and the spot becomes vShadow2, the name
  // the fragment shader reads.
  slot += k.shadowCubes;  // the cubes' slots: looked up in the fragment shader
  for (int s = 0; s < k.shadowSpots; ++s) spot(first + k.shadowCubes + s);
  const std::string d = "//SHADOW_DECLARATIONS\n", c = "//SHADOW_COORDINATES\n";
  // Both markers must be present in kVertexBody: if one is not found, replace gets npos as its
  // position and throws. When no spot is shadowed the coordinates are empty and their marker just
  // disappears.
  body.replace(body.find(d), d.size(), declarations);
  body.replace(body.find(c), c.size(), coordinates);
  return body;
}

}  // namespace

// The skinning functions go before the vertex body because GLSL needs a function declared before
// its use.
std::string SceneVertexSource(const SceneShaderKey& key) {
  return WithDefines(key, (SkinDefines(key.skinned) + VertexBody(key)).c_str());
}
std::string SceneFragmentSource(const SceneShaderKey& key) { return WithDefines(key, FragmentBody(key).c_str()); }

// The flashlight is taken out of the count first, so cubes and spots must fit among the remaining
// lamps. Three lights with sheen leave two lamps: one cube and one spot pass, one cube and two
// spots do not. Sheen with no lights gives -1 lamps and is refused.
bool SceneShaderKey::Valid() const {
  const int lamps = lights - (sheen ? 1 : 0);
  if (lights < 0 || lights > kMaxLights || lamps < 0) return false;
  if (shadowCubes < 0 || shadowSpots < 0 || (shadowFlash && !sheen)) return false;
  if (shadowCubes + shadowSpots > lamps || ShadowCount() > kMaxShadowMaps) return false;
  return shadowSpots == 0 || cones;
}

// Tries each combination in range and keeps those that pass Valid. The low six bits of the counter
// are the flags, with the same weights as in Index(), and the rest is the light count: 202 is 3 *
// 64 + 8 + 2, so three lights, sheen and textured. A new flag needs another bit here and in
// Index().
std::vector<SceneShaderKey> AllSceneShaderKeys() {
  std::vector<SceneShaderKey> keys;
  for (int bits = 0; bits < (SceneShaderKey::kMaxLights + 1) * 64; ++bits)
    for (int flash = 0; flash < 2; ++flash)
      for (int cubes = 0; cubes <= kMaxShadowMaps; ++cubes)
        for (int spots = 0; spots <= kMaxShadowMaps; ++spots) {
          SceneShaderKey k;
          k.lights = bits / 64;
          k.translucent = bits & 32;
          k.skinned = bits & 16;
          k.sheen = bits & 8;
          k.cones = bits & 4;
          k.textured = bits & 2;
          k.gammaCurve = bits & 1;
          k.shadowFlash = flash;
          k.shadowCubes = cubes;
          k.shadowSpots = spots;
          if (k.Valid()) keys.push_back(k);
        }
  return keys;
}

bool BuildSceneProgram(const SceneShaderKey& key, SceneProgram& p, std::string& error) {
  p.id = BuildProgram(SceneVertexSource(key).c_str(), SceneFragmentSource(key).c_str(), error);
  if (!p.id) return false;
  auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
  p.viewProj = at("uViewProj");
  p.model = at("uModel");
  p.normalMat = at("uNormalMat");
  p.camPos = at("uCamPos");
  p.ambient = at("uAmbient");
  p.fog = at("uFog");
  p.tone = at("uTone");
  p.tex = at("uTex");
  p.lightPos = at("uLightPos");
  p.lightColor = at("uLightColor");
  p.lightDir = at("uLightDir");
  p.bones = at("uBones");
  // Goes through all slots, not just the key's, so that slots beyond its shadow count are set to
  // -1. A cube has no uShadowMat, so its entry is -1 as well.
  for (int i = 0; i < kMaxShadowMaps; ++i) {
    const std::string n = std::to_string(i);
    p.shadowMap[i] = at(("uShadowMap" + n).c_str());
    p.shadowMat[i] = at(("uShadowMat" + n).c_str());
    p.shadowParams[i] = at(("uShadowParams" + n).c_str());
  }
  return true;
}

std::string DepthVertexSource(bool skinned) { return "#version 300 es\n" + SkinDefines(skinned) + kDepthVertexBody; }

// The pass is run for its depth, which comes from gl_Position, so the colour written is a
// constant.
const char* const kDepthFragmentSource = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

// One triangle over the whole screen.
const char* const kUpscaleVertexSource = R"(#version 300 es
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Pixel centres lie at .5, and the conversion to ivec2 truncates. At a scale of 0.5, screen pixel
// 5 gives 5.5 * 0.5 = 2.75 and reads source pixel 2. texelFetch does no filtering or wrapping, so
// the scaled coordinate must stay inside the source.
const char* const kUpscaleFragmentSource = R"(#version 300 es
precision highp float;
uniform sampler2D uTex;
uniform vec2 uInvScale;  // source pixels per screen pixel (<= 1)
out vec4 fragColor;
void main() { fragColor = vec4(texelFetch(uTex, ivec2(gl_FragCoord.xy * uInvScale), 0).rgb, 1.0); }
)";

std::vector<ShaderSource> AllShaderSources() {
  std::vector<ShaderSource> out;
  std::set<std::string> seen;
  auto add = [&](std::string name, bool fragment, std::string text) {
    // Duplicates are found by source text, and the first key to produce a text gives it its name.
    // The fragment source ignores skinned, for instance, so a skinned variant shares the fragment
    // entry of its rigid twin. The set takes its own copy before text is moved into the list.
    if (seen.insert(text).second) out.push_back({std::move(name), fragment, std::move(text)});
  };
  for (const SceneShaderKey& k : AllSceneShaderKeys()) {
    const std::string name = "scene_" + std::to_string(k.Index());
    add(name, false, SceneVertexSource(k));
    add(name, true, SceneFragmentSource(k));
  }
  add("depth", false, DepthVertexSource(false));
  add("depth_skinned", false, DepthVertexSource(true));
  add("depth", true, kDepthFragmentSource);
  add("upscale", false, kUpscaleVertexSource);
  add("upscale", true, kUpscaleFragmentSource);
  add("ui", false, UiVertexSource());
  add("ui", true, UiFragmentSource());
  add("aim_mark", false, AimMarkVertexSource());
  add("aim_mark", true, AimMarkFragmentSource());
  return out;
}

}  // namespace render
