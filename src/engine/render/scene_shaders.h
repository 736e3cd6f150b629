/*
 * Supplies the GLSL source for drawing a frame as raw strings, in vertex and fragment pairs. Two
 * of the pairs feed the mesh pass: one adds up the lamps in a light map, the other fills the sun's
 * shadow map, so both maps must be drawn before the meshes that sample them. The sky then fills
 * the pixels the meshes left empty, particles are laid over the scene, and a last pair copies a
 * smaller picture to the window. The stages agree through values written out in several strings:
 * attribute locations, varying names, uLightMapRect, the capsule arithmetic and the vignette's
 * 0.56. A change to one has to be made in its partners too.
 */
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
flat out float vSeed;  // a number of the object's own, from where it stands, that varies its pattern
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
  vec3 s3 = fract(iModel3.xzx * 0.1031);
  s3 += dot(s3, s3.yzx + 33.33);
  vSeed = fract((s3.x + s3.y) * s3.z);
  vShadow = (uShadowMatrix * world).xyz;
  gl_Position = uViewProj * world;
}
)";

// Specialised by PATTERN (see kPatternNames in scene_renderer.cpp) and SHADOWS (0 or 1): the software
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
flat in float vSeed;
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
// Tiling grain for the street's surfaces: r fine grain, g broad stains, b cracks, a a second grain.
uniform sampler2D uDetail;
out vec4 fragColor;

// A cheap hash without sin(), which costs the software rasteriser a long polynomial.
float hash(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}

float aaStep(float edge, float x, float w) { return smoothstep(edge - w, edge + w, x); }
// 1 inside [lo, hi] on both axes, softened over a pixel.
float box2(vec2 f, vec2 lo, vec2 hi, vec2 w) {
  vec2 a = vec2(aaStep(lo.x, f.x, w.x), aaStep(lo.y, f.y, w.y));
  vec2 b = vec2(aaStep(hi.x, f.x, w.x), aaStep(hi.y, f.y, w.y));
  return a.x * a.y * (1.0 - b.x) * (1.0 - b.y);
}

#if PATTERN == 1 || PATTERN >= 5
// Sign boards and awnings in shop colours.
vec3 shopColor(float h) {
  const vec3 kShop[6] = vec3[6](vec3(0.80, 0.16, 0.14), vec3(0.12, 0.42, 0.70), vec3(0.95, 0.70, 0.12),
                                vec3(0.16, 0.52, 0.30), vec3(0.55, 0.20, 0.55), vec3(0.92, 0.45, 0.12));
  return kShop[int(min(h * 6.0, 5.0))];
}

// Where on a building a pixel is: x across the face from its left edge, y up from the ground; z the
// face's width, w a number that tells the four faces apart.
vec4 facePos() {
  vec3 an = abs(vObjNormal);
  bool sideX = an.x > an.z;
  float u = sideX ? vObj.z * sign(vObjNormal.x) : -vObj.x * sign(vObjNormal.z);
  float halfU = sideX ? vHalf.z : vHalf.x;
  return vec4(u + halfU, vObj.y + vHalf.y, 2.0 * halfU, floor(vObjNormal.x * 3.0 + vObjNormal.z * 7.0 + 0.5));
}

// A flat roof of tar and gravel, seen from the camera above the street.
vec3 roof(vec3 base) {
  vec4 d = texture(uDetail, vObj.xz * 0.13);
  return base * (0.62 + 0.22 * d.r + 0.12 * d.g);
}

// Grain and grime on a wall: darker low down and in streaks under the windows.
vec3 weathered(vec3 wall, vec2 p, float top) {
  vec4 d = texture(uDetail, vec2(p.x * 0.11, p.y * 0.035));
  float low = clamp(1.0 - p.y / 2.5, 0.0, 1.0);
  return wall * (0.94 + 0.16 * d.r) * (1.0 - 0.18 * d.g * d.g - 0.12 * low);
}

// Glass: dark and catching a little of the sky, or lit from inside (warm or cool); returns its glow.
vec3 glass(float h, float litChance, out float glow) {
  float lit = step(1.0 - litChance, h);
  vec3 dark = mix(vec3(0.07, 0.10, 0.15), uFogColor * 0.55, 0.25 + 0.25 * fract(h * 7.0));
  vec3 warm = mix(vec3(1.0, 0.80, 0.45), vec3(0.80, 0.88, 1.0), step(0.8, fract(h * 13.0)));
  glow = lit * 0.8;
  return mix(dark, warm * (0.75 + 0.25 * fract(h * 31.0)), lit);
}

// A window with its frame and sill in a cell of the facade grid; `f` the place in the cell (0 to 1).
vec3 window(vec3 wall, vec2 f, vec2 w, vec2 lo, vec2 hi, vec2 cellSize, float h, float litChance,
            inout float glow) {
  vec2 frame = 0.09 / cellSize;
  float outer = box2(f, lo - frame, hi + frame * vec2(1.0, 0.6), w);
  float inner = box2(f, lo, hi, w);
  float sill = box2(f, vec2(lo.x - frame.x * 1.6, lo.y - frame.y * 2.0), vec2(hi.x + frame.x * 1.6, lo.y - frame.y * 0.6), w);
  float g;
  vec3 pane = glass(h, litChance, g);
  // A glazing bar across the middle.
  float bar = 1.0 - box2(f, vec2((lo.x + hi.x) * 0.5 - frame.x * 0.25, lo.y), vec2((lo.x + hi.x) * 0.5 + frame.x * 0.25, hi.y), w);
  glow += inner * bar * g;
  vec3 c = mix(wall, vec3(0.86, 0.84, 0.80) * 0.8, max(outer, sill));
  return mix(c, pane * mix(0.45, 1.0, bar), inner);
}

// A shop front on the ground floor of one bay: glass with shelves, a frame, and the sign over it.
vec3 shopFront(vec3 wall, float x, float v, float bayW, float id, float signLo, float signHi, vec2 w,
               inout float glow) {
  vec2 f = vec2(x / bayW, v);
  float h = hash(vec2(id, vSeed * 97.0));
  float inner = box2(f, vec2(0.07, 0.35), vec2(0.93, signLo - 0.25), vec2(w.x, w.y));
  float frame = box2(f, vec2(0.04, 0.0), vec2(0.96, signLo - 0.1), vec2(w.x, w.y));
  float g;
  vec3 pane = glass(h, 0.75, g) * 0.8;
  // Shelves of goods behind the glass.
  float shelf = step(0.82, fract(v * 1.35)) + 0.3 * step(0.5, fract(x * 2.3 + h * 3.0)) * step(0.45, v);
  vec3 c = mix(wall, vec3(0.12, 0.12, 0.13), frame);
  c = mix(c, pane * (1.0 - 0.4 * min(shelf, 1.0)), inner);
  glow += inner * g * 0.45;
  // The sign: a board in the shop's colour with light letters on it.
  float board = box2(f, vec2(0.04, signLo), vec2(0.96, signHi), vec2(w.x, w.y));
  vec3 colour = shopColor(fract(h * 5.3));
  float ls = 0.42;
  float lx = x / ls;
  float letter = box2(vec2(fract(lx), v), vec2(0.18, signLo + 0.22), vec2(0.82, signHi - 0.2), vec2(w.x * bayW / ls, w.y));
  float margin = step(0.35 * bayW, x) * step(x, 0.65 * bayW + 0.8) * step(0.3, hash(vec2(floor(lx), h * 41.0)));
  c = mix(c, colour, board);
  c = mix(c, vec3(0.97, 0.95, 0.86), board * letter * margin);
  glow += board * (0.35 + 0.45 * letter * margin);
  return c;
}
#endif

#if PATTERN == 1
// Offices and flats over a row of shops: a window grid floor by floor, a cornice at the top.
vec3 facade(vec3 base, out float glow) {
  glow = 0.0;
  if (abs(vObjNormal.y) > 0.6) return roof(base);
  vec4 p = facePos();
  float top = 2.0 * vHalf.y;
  vec3 wall = weathered(base, p.xy, top);
  vec2 wpx = max(fwidth(p.xy), vec2(1e-4));
  const float shopH = 4.2;
  vec3 c;
  if (p.y < shopH) {
    float n = max(1.0, floor(p.z / 4.6));
    float bayW = p.z / n;
    float id = floor(p.x / bayW);
    c = shopFront(wall * 0.8, p.x - id * bayW, p.y, bayW, id + p.w * 19.0, 3.05, 3.95, wpx / vec2(bayW, 1.0), glow);
  } else {
    float n = max(1.0, floor(p.z / 2.7));
    vec2 cellSize = vec2(p.z / n, 3.3);
    vec2 cell = vec2(p.x, p.y - shopH) / cellSize;
    vec2 id = floor(cell);
    vec2 f = cell - id;
    c = window(wall, f, wpx / cellSize, vec2(0.2, 0.22), vec2(0.8, 0.82), cellSize,
               hash(id + vec2(p.w * 17.0, vSeed * 53.0)), 0.42, glow);
    c = p.y > top - 0.9 ? wall : c;  // the parapet
  }
  // Cornice under the parapet and a string course over the shops.
  float band = box2(vec2(0.5, p.y), vec2(0.0, top - 0.75), vec2(1.0, top - 0.45), wpx) +
               box2(vec2(0.5, p.y), vec2(0.0, shopH - 0.05), vec2(1.0, shopH + 0.2), wpx);
  c = mix(c, base * 1.25 + 0.06, band);
  c *= 1.0 - 0.25 * (1.0 - aaStep(0.25, min(p.x, p.z - p.x), wpx.x));  // the corners in shade
  return c;
}
#elif PATTERN == 5
// A market row: shop fronts under striped awnings, flats with coloured shutters over them.
vec3 facade(vec3 base, out float glow) {
  glow = 0.0;
  if (abs(vObjNormal.y) > 0.6) return roof(base);
  vec4 p = facePos();
  float top = 2.0 * vHalf.y;
  vec3 wall = weathered(base, p.xy, top);
  vec2 wpx = max(fwidth(p.xy), vec2(1e-4));
  const float shopH = 4.4;
  vec3 c;
  if (p.y < shopH) {
    float n = max(1.0, floor(p.z / 4.0));
    float bayW = p.z / n;
    float id = floor(p.x / bayW);
    float x = p.x - id * bayW;
    c = shopFront(wall * 0.85, x, p.y, bayW, id + p.w * 19.0, 3.55, 4.3, wpx / vec2(bayW, 1.0), glow);
    // The awning over the window, in stripes of the shop's colour.
    float h = hash(vec2(id + p.w * 19.0, vSeed * 97.0));
    float awning = box2(vec2(x / bayW, p.y), vec2(0.03, 2.75), vec2(0.97, 3.45), wpx / vec2(bayW, 1.0));
    float stripe = aaStep(0.5, fract(x / 0.45), wpx.x / 0.45 * 1.5);
    vec3 ac = mix(shopColor(fract(h * 3.7)), vec3(0.95, 0.93, 0.88), stripe);
    ac *= 0.8 + 0.2 * smoothstep(2.75, 3.45, p.y);
    c = mix(c, ac, awning);
  } else {
    float n = max(1.0, floor(p.z / 2.6));
    vec2 cellSize = vec2(p.z / n, 3.1);
    vec2 cell = vec2(p.x, p.y - shopH) / cellSize;
    vec2 id = floor(cell);
    vec2 f = cell - id;
    vec2 w = wpx / cellSize;
    float h = hash(id + vec2(p.w * 17.0, vSeed * 53.0));
    c = window(wall, f, w, vec2(0.3, 0.24), vec2(0.7, 0.8), cellSize, h, 0.38, glow);
    // Shutters either side, with slats; some closed over the window.
    float closed = step(0.82, fract(h * 9.0));
    float shutter = box2(f, vec2(0.1, 0.24), vec2(0.29, 0.8), w) + box2(f, vec2(0.71, 0.24), vec2(0.9, 0.8), w);
    shutter = max(shutter, closed * box2(f, vec2(0.3, 0.24), vec2(0.7, 0.8), w));
    glow *= 1.0 - closed;
    vec3 sc = shopColor(fract(vSeed * 3.1 + 0.5)) * 0.7 * (0.8 + 0.2 * step(0.5, fract(f.y * cellSize.y * 6.0)));
    c = mix(c, sc, shutter);
    c = p.y > top - 0.7 ? wall : c;
  }
  float band = box2(vec2(0.5, p.y), vec2(0.0, top - 0.6), vec2(1.0, top - 0.35), wpx);
  c = mix(c, base * 1.2 + 0.05, band);
  c *= 1.0 - 0.25 * (1.0 - aaStep(0.25, min(p.x, p.z - p.x), wpx.x));
  return c;
}
#elif PATTERN == 6
// A harbour shed: ribbed metal sides, roller doors at the quay, a strip of high windows and the
// owner's name painted under the eaves.
vec3 facade(vec3 base, out float glow) {
  glow = 0.0;
  if (abs(vObjNormal.y) > 0.6) return roof(base);
  vec4 p = facePos();
  float top = 2.0 * vHalf.y;
  vec3 wall = weathered(base, p.xy, top);
  vec2 wpx = max(fwidth(p.xy), vec2(1e-4));
  // The ribs: a triangle wave across the face, fading to its average far away.
  float rib = abs(fract(p.x * 2.5) - 0.5) * 2.0;
  float far = clamp(wpx.x * 5.0, 0.0, 1.0);
  vec3 c = wall * mix(0.8 + 0.3 * rib, 0.95, far);
  c = mix(c, vec3(0.45, 0.45, 0.44) * (0.85 + 0.15 * rib), 1.0 - aaStep(0.9, p.y, wpx.y));  // plinth
  float n = max(1.0, floor(p.z / 8.5));
  float bayW = p.z / n;
  float id = floor(p.x / bayW);
  float x = (p.x - id * bayW) / bayW;
  vec2 w = wpx / vec2(bayW, 1.0);
  float h = hash(vec2(id + p.w * 19.0, vSeed * 71.0));
  // The roller door: slats, some half open onto a dark inside.
  float door = box2(vec2(x, p.y), vec2(0.2, 0.0), vec2(0.8, 4.4), w);
  float open = step(0.7, h) * 2.2;
  float slat = step(0.8, fract(p.y * 5.0));
  vec3 dc = mix(vec3(0.55, 0.57, 0.58), shopColor(fract(h * 4.1)), 0.35) * (0.85 - 0.25 * slat);
  dc = p.y < open ? vec3(0.05, 0.05, 0.06) + vec3(0.25, 0.2, 0.1) * step(0.85, h) : dc;
  float frame = box2(vec2(x, p.y), vec2(0.18, 0.0), vec2(0.82, 4.6), w);
  c = mix(c, vec3(0.2, 0.21, 0.22), frame);
  c = mix(c, dc, door);
  glow += door * step(p.y, open) * step(0.85, h) * 0.5;
  // High windows in a row.
  vec2 wc = vec2(p.x / 2.2, (p.y - (top - 3.3)));
  float hw = box2(vec2(fract(wc.x), wc.y), vec2(0.2, 0.0), vec2(0.8, 0.9), vec2(wpx.x / 2.2, wpx.y));
  float g;
  vec3 pane = glass(hash(vec2(floor(wc.x), vSeed * 13.0 + p.w)), 0.3, g);
  c = mix(c, pane, hw * step(6.0, top));
  glow += hw * g * step(6.0, top);
  // The name under the eaves, on the faces that are wide enough for it.
  float board = box2(vec2(p.x / p.z, p.y), vec2(0.15, top - 1.9), vec2(0.85, top - 0.8), vec2(wpx.x / p.z, wpx.y));
  board *= step(10.0, p.z) * step(8.0, top);
  float lx = p.x / 0.9;
  float letter = box2(vec2(fract(lx), p.y), vec2(0.15, top - 1.7), vec2(0.85, top - 1.0), vec2(wpx.x / 0.9, wpx.y));
  letter *= step(0.22, hash(vec2(floor(lx), vSeed * 7.0)));
  c = mix(c, shopColor(fract(vSeed * 5.7)) * 0.8, board);
  c = mix(c, vec3(0.95), board * letter);
  c *= 1.0 - 0.25 * (1.0 - aaStep(0.2, min(p.x, p.z - p.x), wpx.x));
  return c;
}
#elif PATTERN == 7
// Old town houses: brick, tall windows with stone surrounds and wooden shutters, a shop or a pub on
// the ground floor behind a painted wooden front.
vec3 facade(vec3 base, out float glow) {
  glow = 0.0;
  if (abs(vObjNormal.y) > 0.6) return roof(base);
  vec4 p = facePos();
  float top = 2.0 * vHalf.y;
  vec2 wpx = max(fwidth(p.xy), vec2(1e-4));
  // Bricks that fade to their average where they would shimmer.
  vec2 b = p.xy / vec2(0.42, 0.17);
  float row = floor(b.y);
  b.x += 0.5 * mod(row, 2.0);
  vec2 bf = fract(b);
  vec2 bw = max(fwidth(b), vec2(1e-4));
  float mortar = max(1.0 - aaStep(0.1, bf.y, bw.y), 1.0 - aaStep(0.06, bf.x, bw.x));
  float fade = clamp(length(bw) * 1.6, 0.0, 1.0);
  vec3 brick = base * (0.85 + 0.3 * hash(floor(b) + vec2(row, vSeed * 11.0)));
  vec3 wall = mix(mix(brick, vec3(0.62, 0.58, 0.52), mortar * 0.8), base * 0.95, fade);
  wall = weathered(wall, p.xy, top);
  const float shopH = 3.9;
  vec3 c;
  if (p.y < shopH) {
    float n = max(1.0, floor(p.z / 5.0));
    float bayW = p.z / n;
    float id = floor(p.x / bayW);
    vec3 wood = shopColor(fract(hash(vec2(id + p.w * 19.0, vSeed * 37.0)) * 2.9)) * 0.45;
    c = shopFront(wood, p.x - id * bayW, p.y, bayW, id + p.w * 19.0, 2.95, 3.65, wpx / vec2(bayW, 1.0), glow);
  } else {
    float n = max(1.0, floor(p.z / 2.5));
    vec2 cellSize = vec2(p.z / n, 3.5);
    vec2 cell = vec2(p.x, p.y - shopH) / cellSize;
    vec2 id = floor(cell);
    vec2 f = cell - id;
    vec2 w = wpx / cellSize;
    float h = hash(id + vec2(p.w * 17.0, vSeed * 53.0));
    // A round-headed window: the square top corners are wall.
    vec2 q = (f - vec2(0.5, 0.7)) * cellSize;
    float arch = step(0.7, f.y) * step(0.5 * 0.44 * cellSize.x, length(q));
    vec3 win = window(wall, f, w, vec2(0.28, 0.12), vec2(0.72, 0.86), cellSize, h, 0.45, glow);
    c = mix(win, wall, arch);
    glow *= 1.0 - arch;
    float shutter = (box2(f, vec2(0.12, 0.12), vec2(0.26, 0.78), w) + box2(f, vec2(0.74, 0.12), vec2(0.88, 0.78), w)) *
                    step(0.35, fract(vSeed * 3.3 + id.y * 0.37));
    c = mix(c, vec3(0.22, 0.32, 0.24) * (0.8 + 0.2 * step(0.5, fract(f.y * cellSize.y * 5.0))), shutter);
    c = p.y > top - 0.8 ? wall : c;
  }
  float band = box2(vec2(0.5, p.y), vec2(0.0, top - 0.7), vec2(1.0, top - 0.4), wpx) +
               box2(vec2(0.5, p.y), vec2(0.0, shopH - 0.1), vec2(1.0, shopH + 0.15), wpx);
  c = mix(c, vec3(0.78, 0.74, 0.66), band);
  return c;
}
#endif

#if PATTERN == 2
// Asphalt with worn paint: a double centre line, lane lines on a wide road and edge lines, over grain,
// stains and cracks.
vec3 road(vec3 base) {
  vec3 an = abs(vObjNormal);
  if (an.y < 0.6) return base * 0.7;
  bool alongX = vHalf.x > vHalf.z;
  float across = alongX ? vObj.z : vObj.x;
  float along = alongX ? vObj.x : vObj.z;
  float halfW = alongX ? vHalf.z : vHalf.x;
  vec4 d = texture(uDetail, vObj.xz * 0.085);
  vec3 c = base * (0.8 + 0.3 * d.r + 0.35 * (d.g - 0.5)) * (1.0 - 0.3 * d.b);
  float a = abs(across), l = fract(along / 6.0);
  float wa = max(fwidth(a), 1e-4), wl = max(fwidth(l), 1e-4);
  float laneW = halfW * 0.5;
  float centre = 1.0 - aaStep(0.09, abs(a - 0.22), wa);
  float dash = (1.0 - aaStep(0.08, abs(a - laneW), wa)) * aaStep(0.55, l, wl) * step(9.0, halfW);
  float edge = 1.0 - aaStep(0.08, abs(a - halfW + 0.5), wa);
  float worn = 0.5 + 0.5 * d.a;
  c = mix(c, vec3(0.92, 0.74, 0.2), centre * worn);
  c = mix(c, vec3(0.88), max(dash, edge) * worn);
  return c;
}
#elif PATTERN == 3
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
#elif PATTERN == 4
// Paving slabs in rows, each a little different, with stains and chewing gum.
vec3 paving(vec3 base) {
  vec3 an = abs(vObjNormal);
  if (an.y < 0.6) return base * 0.8;
  vec2 b = vObj.xz / vec2(0.9, 0.6);
  float row = floor(b.y);
  b.x += 0.37 * row;
  vec2 f = fract(b);
  vec2 w = max(fwidth(b), vec2(1e-4));
  float joint = max(1.0 - aaStep(0.04, f.y, w.y), 1.0 - aaStep(0.03, f.x, w.x));
  vec4 d = texture(uDetail, vObj.xz * 0.21);
  vec3 slab = base * (0.9 + 0.16 * hash(floor(b) + vec2(row, 7.0))) * (0.9 + 0.2 * d.r) * (1.0 - 0.25 * d.g * d.g);
  float fade = clamp(length(w) * 1.5, 0.0, 1.0);
  return mix(mix(slab, base * 0.55, joint * 0.8), slab, fade);
}
#endif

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
#if PATTERN == 1 || (PATTERN >= 5 && PATTERN <= 7)
  base = facade(base, glow);
#elif PATTERN == 2
  base = road(base);
#elif PATTERN == 3
  base = bricks(base);
#elif PATTERN == 4
  base = paving(base);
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

// The quad is square but the pool comes out round, because att falls to zero where the distance
// equals the reach, and that distance includes the lamp's height above y = 0. For a lamp 3 up with
// reach 10, a point 4 away lies at distance 5: att is 0.5 squared, 0.25, facing is 0.35 + 0.65 *
// 0.6 = 0.74, and 0.0925 of the colour is stored. The 0.5 here pairs with the 2.0 in
// kMeshFragment, which brings level ground back to 0.185, so change them together. The reach
// divides and must be above zero; the 1e-3 covers a lamp standing at ground level.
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

// Builds the shape with the same arithmetic as kMeshVertex; if the two drift apart, shadows no
// longer fit the objects that cast them. For a capsule of size (0.6, 1.8, 0.6), r is 0.3 and h is
// 0.6, so each half moves 0.6 from the middle. The max keeps a flat capsule, say (1, 0.4, 1), from
// getting h = -0.3 and pushing its halves through each other. Locations 1 and 7 are skipped so
// that the numbering stays that of the mesh pass. uLightViewProj has to describe the same view as
// uShadowMatrix there, which differs by landing in [0, 1] instead of clip space.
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

// Empty because depth is the sole result: the rasteriser writes it from gl_Position, and
// shadowAt() in kMeshFragment later compares against it. The stage still has to exist, as an
// OpenGL ES program does not link without a fragment shader. Nothing is discarded and no colour is
// read, so whatever is drawn in this pass casts a solid shadow, however low its alpha.
inline constexpr const char* kShadowFragment = R"(
void main() {}
)";

// A full-screen triangle on the far plane, drawn after the opaque meshes so that only the pixels they
// left empty are shaded; the sky colour comes from the view ray. The ray is worked out per corner: the
// far point minus the near point is linear across the screen, so interpolating it is exact (and, the
// triangle lying flat on the screen, needs no perspective correction).
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
NOPERSPECTIVE out vec2 vNdc;
NOPERSPECTIVE out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Half of vNdc equals gl_FragCoord.xy / uViewport - 0.5, so the vignette matches the one on the
// meshes without needing the viewport: at a corner dot(v, v) is 0.5 and the factor 0.72. The menu
// branch returns before vDir is used, so the matrix doesn't matter there. Below the horizon the
// ground colour is reached quickly, in full at h = -0.25. The two powers draw the sun's small disc
// and its wide halo; the max keeps their base from going negative, which pow() does not define.
// uSunDir must have unit length, since even 1.01 to the power 600 is about 390.
inline constexpr const char* kSkyFragment = R"(
NOPERSPECTIVE in vec2 vNdc;
NOPERSPECTIVE in vec3 vDir;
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

// Turns a flat corner into a quad that faces the camera by stepping along the camera's own right
// and up directions, given in world space. With centre (2, 1, 0), size 0.5, right (1, 0, 0) and up
// (0, 1, 0), corner (1, -1) lands at (2.5, 0.5, 0). iPosSize.w therefore scales the corner offset:
// for corners at plus and minus one it is half the quad's width, and the two directions need unit
// length for that to hold. vCorner is passed on unscaled so that the round fade in
// kParticleFragment is the same at any size. Particles take no sun, lamp or shadow; iColor is
// their final colour before fog.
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

// Pixels that would hardly show are discarded before the fog is worked out. The fog follows the
// same curve as the meshes', where uFogFactor already holds the squared density, so the two must
// be set from one density. With density 0.02 at distance 50 the product is 1 and fog is 0.63: the
// colour moves 0.44 of the way to the fog's and alpha is multiplied by 0.68. Even in full fog the
// colour moves 0.7 of the way and half the alpha stays. The vignette darkens the colour alone. The
// colour is not multiplied by alpha here; that is left to the blending.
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
NOPERSPECTIVE out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The triangle's corners have vUv (0, 0), (2, 0) and (0, 2), so the part inside the window runs
// from 0 to 1 and shows the whole image once; how it is enlarged depends on the texture's filter.
// Alpha is set to one so that whatever blending left in the picture's alpha doesn't reach the
// window. Fog and vignette are already in the picture and must not be applied again: a second
// vignette would take a corner from 0.72 down to about 0.52.
inline constexpr const char* kBlitFragment = R"(
NOPERSPECTIVE in vec2 vUv;
uniform sampler2D uImage;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(uImage, vUv).rgb, 1.0);
}
)";

}  // namespace rumble::shaders
