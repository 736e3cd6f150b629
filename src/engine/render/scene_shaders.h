#pragma once
// GLSL bodies of the 3D passes; gl::shaderHeader() supplies the version line for desktop or ES.
namespace rumble::shaders {

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aSide;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iSize;   // xyz: the shape's extents, w: emissive
layout(location = 9) in vec4 iScale;  // xyz: the object's world scale, w: pattern
layout(location = 10) in float iSmall;  // 1 for objects small enough to take the rim light per vertex
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;  // world -> the shadow map's [0, 1] texture and depth coordinates
uniform vec3 uCameraPos;
uniform int uCapsule;
// The street lights seen from above (see the light map pass): xy the map's corner on the ground, zw one
// over its size.
uniform vec4 uLightMapRect;
out vec2 vLightUv;
out vec3 vToEye;
out vec3 vNormal;
out vec3 vObj;
out vec3 vObjNormal;
out float vRim;
flat out vec3 vHalf;
flat out vec4 vColor;
flat out float vEmissive;
out vec3 vShadow;
void main() {
  vec3 local;
  vec3 n;
  if (uCapsule == 1) {
    float r = 0.5 * min(iSize.x, iSize.z);
    float h = max(0.5 * iSize.y - r, 0.0);
    local = aPos * 2.0 * r + vec3(0.0, aSide * h, 0.0);
    n = aNormal;
  } else {
    local = aPos * iSize.xyz;
    n = aNormal / max(abs(iSize.xyz), vec3(1e-4));
  }
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(local, 1.0);
  mat3 m = mat3(model);
  vec3 len2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vNormal = normalize(m * (n / max(len2, vec3(1e-8))));
  vLightUv = (world.xz - uLightMapRect.xy) * uLightMapRect.zw;
  // The way to the eye is linear across a triangle, so interpolating it is exact even on the road's
  // long faces; the fog's distance is worked out from it per pixel.
  vToEye = uCameraPos - world.xyz;
  // A little rim light keeps the fighters readable against dark streets. On their small rounded shapes
  // it is smooth enough per corner; large flat faces take none.
  float facing = max(dot(vNormal, normalize(vToEye)), 0.0);
  float rim = 1.0 - facing;
  vRim = iSmall * rim * rim * rim * 0.18;
  vObj = local * iScale.xyz;
  vObjNormal = normalize(n);
  vHalf = 0.5 * abs(iSize.xyz * iScale.xyz);
  vColor = iColor;
  vEmissive = clamp(iSize.w, 0.0, 1.0);
  vShadow = (uShadowMatrix * world).xyz;
  gl_Position = uViewProj * world;
}
)";

// Specialised by PATTERN (0 plain, 1 windows, 2 road, 3 bricks) and SHADOWS (0 or 1): the software
// rasteriser runs both sides of a branch, so every program carries only the code its objects use.
inline constexpr const char* kMeshFragment = R"(
#ifndef PATTERN
#define PATTERN 0
#endif
#ifndef SHADOWS
#define SHADOWS 1
#endif
in vec2 vLightUv;
in vec3 vToEye;
in vec3 vNormal;
in vec3 vObj;
in vec3 vObjNormal;
in float vRim;
flat in vec3 vHalf;
flat in vec4 vColor;
flat in float vEmissive;
in vec3 vShadow;
uniform vec2 uViewport;    // the target's size in pixels, for the vignette
uniform vec3 uSunDir;      // towards the sun
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uFogColor;
uniform float uFogFactor;  // -(density^2) * log2(e): fog = 1 - 2^(factor * distance^2)
uniform sampler2DShadow uShadowMap;
uniform sampler2D uLightMap;  // the street lights' pools, at half their light
out vec4 fragColor;

// A cheap hash without sin(), which costs the software rasteriser a long polynomial.
float hash(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}

float aaStep(float edge, float x, float w) { return smoothstep(edge - w, edge + w, x); }

// Windows on the sides of a building, floor by floor; some are lit.
vec3 windows(vec3 base, out float glow) {
  glow = 0.0;
  vec3 an = abs(vObjNormal);
  if (an.y > 0.6) return base * 0.82;  // roof
  float u = an.x > an.z ? vObj.z : vObj.x;
  float v = vObj.y + vHalf.y;           // height above the bottom
  float floorH = 3.2, bayW = 2.8;
  vec2 cell = vec2(u / bayW, v / floorH);
  vec2 w = max(fwidth(cell), vec2(1e-4));
  vec2 id = floor(cell);
  vec2 f = cell - id;
  float inX = aaStep(0.2, f.x, w.x) * (1.0 - aaStep(0.8, f.x, w.x));
  float inY = aaStep(0.28, f.y, w.y) * (1.0 - aaStep(0.82, f.y, w.y));
  float win = inX * inY;
  if (v < 0.6 || v > 2.0 * vHalf.y - 0.9) win = 0.0;  // no windows at the pavement or the parapet
  // A darker band at every floor line.
  float band = 1.0 - 0.12 * (1.0 - aaStep(0.06, f.y, w.y));
  float face = floor(vObjNormal.x * 3.0 + vObjNormal.z * 7.0 + 0.5);
  float lit = step(0.62, hash(id + vec2(face * 17.0, 13.0)));
  vec3 glass = mix(vec3(0.10, 0.15, 0.22), vec3(1.0, 0.82, 0.45), lit);
  glow = win * lit * 0.85;
  return mix(base * band, glass, win);
}

// Asphalt with a dashed centre line and edge lines, running along the longer side.
vec3 road(vec3 base) {
  vec3 an = abs(vObjNormal);
  if (an.y < 0.6) return base * 0.7;
  bool alongX = vHalf.x > vHalf.z;
  float across = alongX ? vObj.z : vObj.x;
  float along = alongX ? vObj.x : vObj.z;
  float halfW = alongX ? vHalf.z : vHalf.x;
  float grain = hash(floor(vObj.xz * 6.0)) * 0.06;
  vec3 c = base * (0.94 + grain);
  float a = abs(across), l = fract(along / 6.0);
  float wa = max(fwidth(a), 1e-4), wl = max(fwidth(l), 1e-4);
  float centre = (1.0 - aaStep(0.09, a, wa)) * aaStep(0.45, l, wl);
  float edge = aaStep(halfW - 0.45, a, wa) * (1.0 - aaStep(halfW - 0.3, a, wa));
  c = mix(c, vec3(0.95, 0.78, 0.2), centre);
  c = mix(c, vec3(0.9), edge);
  return c;
}

// Running-bond bricks on every face.
vec3 bricks(vec3 base) {
  vec3 an = abs(vObjNormal);
  vec2 p = an.y > 0.6 ? vObj.xz : vec2(an.x > an.z ? vObj.z : vObj.x, vObj.y);
  vec2 b = p / vec2(0.5, 0.22);
  float row = floor(b.y);
  b.x += 0.5 * mod(row, 2.0);
  vec2 f = fract(b);
  vec2 w = max(fwidth(b), vec2(1e-4));
  float mortar = (1.0 - aaStep(0.06, f.y, w.y)) + (1.0 - aaStep(0.04, f.x, w.x));
  float tone = 0.85 + 0.25 * hash(floor(b) + vec2(row, 3.0));
  vec3 brick = base * tone;
  // Far away the pattern would shimmer: fade it to the average colour.
  float fade = clamp(length(w) * 2.0, 0.0, 1.0);
  vec3 c = mix(brick, vec3(0.75, 0.72, 0.68) * 0.8, clamp(mortar, 0.0, 1.0));
  return mix(c, base * 0.92, fade);
}

#if SHADOWS
// One lookup: the linear filter of the depth comparison softens the edge over a texel.
float shadowAt(vec3 n) {
  float slope = 1.0 - clamp(dot(n, uSunDir), 0.0, 1.0);
  float bias = 0.0008 + 0.0025 * slope;
  float s = texture(uShadowMap, vec3(vShadow.xy, vShadow.z - bias));
  // Outside the sun's box nothing is shadowed.
  vec3 inside = step(vec3(0.0), vShadow) * step(vShadow, vec3(1.0));
  return mix(1.0, s, inside.x * inside.y * inside.z);
}
#endif

// A gentle vignette frames the street; it is applied as each pixel is drawn, which saves a full-screen copy.
float vignette() {
  vec2 d = gl_FragCoord.xy / uViewport - 0.5;
  return 1.0 - 0.56 * dot(d, d);
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 base = vColor.rgb;
  float glow = 0.0;
#if PATTERN == 1
  base = windows(base, glow);
#elif PATTERN == 2
  base = road(base);
#elif PATTERN == 3
  base = bricks(base);
#endif

  float sun = max(dot(n, uSunDir), 0.0);
#if SHADOWS
  sun *= shadowAt(n);
#endif
  vec3 ambient = mix(uGroundColor, uSkyColor, 0.5 + 0.5 * n.y);
  // Street lights pool on the ground; walls and figures take a little less of the pool they stand in.
  vec3 lamps = texture(uLightMap, vLightUv).rgb;
  lamps *= 2.0 * (0.55 + 0.45 * max(n.y, 0.0));
  vec3 light = ambient + uSunColor * sun + lamps + vRim;
  vec3 c = base * light;
  c = mix(c, base, vEmissive);
  c += base * glow;
  float fog = 1.0 - exp2(uFogFactor * dot(vToEye, vToEye));
  c = mix(c, uFogColor, fog);
  fragColor = vec4(c * vignette(), vColor.a);
}
)";

// The street lights' pools on the ground, drawn from above into a small map that every lit pixel reads
// once: one quad per light, covering its reach, added up.
inline constexpr const char* kLightPoolVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosRange;  // xyz the light, w its reach
layout(location = 2) in vec4 iColor;
uniform vec4 uLightMapRect;
out vec2 vOffset;
flat out vec4 vLight;
flat out vec3 vColor;
void main() {
  vec2 offset = aCorner * iPosRange.w;
  vec2 ground = iPosRange.xz + offset;
  vOffset = offset;
  vLight = iPosRange;
  vColor = iColor.rgb;
  gl_Position = vec4(((ground - uLightMapRect.xy) * uLightMapRect.zw) * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kLightPoolFragment = R"(
in vec2 vOffset;
flat in vec4 vLight;
flat in vec3 vColor;
out vec4 fragColor;
void main() {
  // The light reaching the ground under the lamp, and how squarely it falls there.
  float height = max(vLight.y, 0.0);
  float dist = sqrt(dot(vOffset, vOffset) + height * height);
  float att = clamp(1.0 - dist / vLight.w, 0.0, 1.0);
  att *= att;
  float facing = 0.35 + 0.65 * height / max(dist, 1e-3);
  fragColor = vec4(vColor * (att * facing * 0.5), 1.0);
}
)";

inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in float aSide;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 8) in vec4 iSize;
uniform mat4 uLightViewProj;
uniform int uCapsule;
void main() {
  vec3 local;
  if (uCapsule == 1) {
    float r = 0.5 * min(iSize.x, iSize.z);
    float h = max(0.5 * iSize.y - r, 0.0);
    local = aPos * 2.0 * r + vec3(0.0, aSide * h, 0.0);
  } else {
    local = aPos * iSize.xyz;
  }
  gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(local, 1.0);
}
)";

inline constexpr const char* kShadowFragment = R"(
void main() {}
)";

// A full-screen triangle on the far plane, drawn after the opaque meshes so that only the pixels they
// left empty are shaded; the sky colour comes from the view ray. The ray is worked out per corner: the
// far point minus the near point is linear across the screen, so interpolating it is exact.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec2 vNdc;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uHasCamera;
out vec4 fragColor;
void main() {
  vec2 v = vNdc * 0.5;
  float vig = 1.0 - 0.56 * dot(v, v);
  if (uHasCamera == 0) {
    // No camera (menus): a dark backdrop with a soft glow in the middle.
    float r = length(vNdc * vec2(1.0, 0.8));
    vec3 c = mix(vec3(0.16, 0.18, 0.30), vec3(0.04, 0.05, 0.09), clamp(r * 0.7, 0.0, 1.0));
    fragColor = vec4(c * vig, 1.0);
    return;
  }
  vec3 dir = normalize(vDir);
  float h = dir.y;
  vec3 c = h > 0.0 ? mix(uHorizon, uZenith, pow(clamp(h, 0.0, 1.0), 0.6)) : mix(uHorizon, uGround, clamp(-h * 4.0, 0.0, 1.0));
  float s = max(dot(dir, uSunDir), 0.0);
  c += uSunColor * (pow(s, 600.0) * 1.2 + pow(s, 12.0) * 0.18);
  fragColor = vec4(c * vig, 1.0);
}
)";

inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec3 p = iPosSize.xyz + (uCamRight * aCorner.x + uCamUp * aCorner.y) * iPosSize.w;
  vCorner = aCorner;
  vColor = iColor;
  vWorld = p;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec2 uViewport;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float a = smoothstep(1.0, 0.25, r) * vColor.a;
  if (a <= 0.003) discard;
  float dist = length(vWorld - uCameraPos);
  float fog = clamp(1.0 - exp(-pow(dist * uFogDensity, 2.0)), 0.0, 1.0);
  vec2 d = gl_FragCoord.xy / uViewport - 0.5;
  fragColor = vec4(mix(vColor.rgb, uFogColor, fog * 0.7) * (1.0 - 0.56 * dot(d, d)), a * (1.0 - fog * 0.5));
}
)";

// Copies the scene picture to the window when it was drawn smaller (render scale below one).
inline constexpr const char* kBlitVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kBlitFragment = R"(
in vec2 vUv;
uniform sampler2D uImage;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(uImage, vUv).rgb, 1.0);
}
)";

}  // namespace rumble::shaders
