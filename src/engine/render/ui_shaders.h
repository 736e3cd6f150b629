/*
 * Holds the shader text for two jobs: drawing the UI quads each frame and filling the icon atlas
 * once. For the quads, kUiVertex hands pixel positions and per-quad settings to kUiFragment, which
 * is compiled several times with different MODE and FILL defines. For the atlas, kIconLibrary and
 * kIconBakeMain are joined in that order and run over one large triangle. The two jobs meet in the
 * atlas encoding, 0.5 - distance * range, so both must be given the same uIconRange. The strings
 * carry no #version line, and the text placed before them has to supply that and NOPERSPECTIVE.
 */
#pragma once
// GLSL bodies of the UI pass: rounded rectangles with outline and fill, text and icons from distance-field
// atlases, and pictures. The icons are distance functions, baked into their atlas once at start.
namespace rumble::shaders {

// Positions come in pixels with y down and leave in clip space with y up, hence the minus: on an
// 800 by 600 screen, (200, 150) becomes (-0.5, 0.5). The flat outputs are equal on all four
// corners, so it does not matter which vertex supplies them. aHalf always describes the whole
// shape, while aLocal stops at the quad's own corners; that is how a rectangle shortened by a fill
// keeps the rounding of the full one. The locations must match the attribute setup in
// UiRenderer::init.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;      // screen pixels
layout(location = 1) in vec2 aLocal;    // pixels from the element's centre
layout(location = 2) in vec2 aHalf;     // the element's half size in pixels
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aOutline;
layout(location = 6) in vec4 aParams;   // mode, corner radius, outline width
layout(location = 7) in vec4 aFill;     // method (-1 none), amount
uniform vec2 uScreen;
NOPERSPECTIVE out vec2 vLocal;
flat out vec2 vHalf;
NOPERSPECTIVE out vec2 vUv;
flat out vec4 vColor;  // one colour to a quad
flat out vec4 vOutline;
flat out vec4 vParams;
flat out vec4 vFill;
void main() {
  vLocal = aLocal;
  vHalf = aHalf;
  vUv = aUv;
  vColor = aColor;
  vOutline = aOutline;
  vParams = aParams;
  vFill = aFill;
  vec2 ndc = aPos / uScreen * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// Distances are in pixels and negative inside. The outline lies wholly within the shape: with ow =
// 4 the ring is full at d = -2 and fades at d = 0 and d = -4. A shadow is full up to half its
// softness inside the edge and gone at one softness outside, just where its enlarged quad ends.
// Radial fills measure the angle clockwise from the top, so the right side is 0.25 and the left
// 0.75; at amount 0.5 the left half is discarded. The radius is limited to the shorter half side,
// so an oversized one gives a pill or a circle.
inline constexpr const char* kUiFragment = R"(
NOPERSPECTIVE in vec2 vLocal;
flat in vec2 vHalf;
NOPERSPECTIVE in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vOutline;
flat in vec4 vParams;
flat in vec4 vFill;
uniform sampler2D uGlyphs;
uniform sampler2D uPicture;
uniform sampler2D uIcons;
uniform float uIconRange;  // the icon atlas stores 0.5 - distance * range (distance in icon units)
out vec4 fragColor;

float sdRoundBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// atan(y, x) to within 1e-5: the built-in one is several times longer on the software rasteriser.
float angle(float y, float x) {
  float ax = abs(x), ay = abs(y);
  float t = min(ax, ay) / max(max(ax, ay), 1e-6);
  float s = t * t;
  float r = ((-0.0464964749 * s + 0.15931422) * s - 0.327622764) * s * t + t;
  r = ay > ax ? 1.57079637 - r : r;
  r = x < 0.0 ? 3.14159274 - r : r;
  return y < 0.0 ? -r : r;
}

bool outsideFill(vec2 local, vec2 hs) {
  int method = int(vFill.x + 0.5);
  if (vFill.x < 0.0) return false;
  float amount = vFill.y;
  if (amount >= 1.0) return false;
  if (method == 0) return (local.x / max(hs.x, 1e-3)) * 0.5 + 0.5 > amount;   // from the left
  if (method == 1) return 0.5 - (local.y / max(hs.y, 1e-3)) * 0.5 > amount;   // from the bottom
  float a = angle(local.x, -local.y) / 6.28318530718;                          // clockwise from the top
  return fract(a + 1.0) > amount;
}

// One program per MODE (0 rectangle, 1 text, 2 picture, 3 icon, 4 soft shadow), and rectangles with FILL
// 0 when they are not cut at a fill amount: the software rasteriser runs every branch for every pixel, so
// each program carries only its own. Icons are read from their atlas instead of drawn from their shapes.
void main() {
  vec4 c = vColor;
#if (MODE == 0 || MODE == 2) && FILL
  if (outsideFill(vLocal, vHalf)) discard;
#endif
#if MODE == 0 || MODE == 4
  float d = sdRoundBox(vLocal, vHalf, min(vParams.y, min(vHalf.x, vHalf.y)));
#endif
#if MODE == 0  // rounded rectangle with an optional outline
  float aa = 0.75;
  float inside = clamp(0.5 - d / aa, 0.0, 1.0);
  float ow = vParams.z;
  if (ow > 0.0 && vOutline.a > 0.0) {
    float ring = clamp(0.5 - (abs(d + ow * 0.5) - ow * 0.5) / aa, 0.0, 1.0);
    c = mix(c, vec4(vOutline.rgb, max(c.a, vOutline.a)), ring * vOutline.a);
  }
  c.a *= inside;
#elif MODE == 1  // text from the distance field
  float dist = texture(uGlyphs, vUv).r;
  float w = max(fwidth(dist) * 0.75, 0.004);
  float edge = vParams.y;
  c.a *= smoothstep(edge - w, edge + w, dist);
#elif MODE == 2  // picture
  c *= texture(uPicture, vUv);
#elif MODE == 4  // soft shadow
  float soft = max(vParams.z, 1.0);
  c.a *= 1.0 - smoothstep(-soft * 0.5, soft, d);
#else  // icon: the quad spans the icon's box, vHalf.x pixels per icon unit
  float di = (0.5 - texture(uIcons, vUv).r) / uIconRange * vHalf.x;
  c.a *= clamp(0.5 - di, 0.0, 1.0);
#endif
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

// Bakes the icons into their atlas: a square tile each, left to right and bottom to top, covering the
// icon's box from -kIconBox to kIconBox units.
inline constexpr const char* kIconBakeVertex = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Shapes are combined by distance: min joins two, max(d, -x) cuts x out of d, and abs(d) - w turns
// an outline into a band of half width w. The heart is evaluated at 0.72 of the coordinates and
// divided by 0.72, so that its result is in icon units like the others. Ids follow the names in
// iconId, so a new icon needs a name there, a larger kIconCount and a branch here. An id without a
// branch returns 1.0, far outside, which leaves tiles 14 to 16 of the four by four atlas blank.
inline constexpr const char* kIconLibrary = R"(
float sdRoundBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float sdSegment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}
float sdCircle(vec2 p, float r) { return length(p) - r; }
float sdTriangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
  vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
  vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
  vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
  vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
  vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
  float s = sign(e0.x * e2.y - e0.y * e2.x);
  vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                   vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
               vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -sqrt(d.x) * sign(d.y);
}
float sdStar5(vec2 p, float r, float rf) {
  const vec2 k1 = vec2(0.809016994375, -0.587785252292);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0, 1);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float sdHeart(vec2 p) {
  p.x = abs(p.x);
  if (p.y + p.x > 1.0) return sqrt(dot(p - vec2(0.25, 0.75), p - vec2(0.25, 0.75))) - sqrt(2.0) / 4.0;
  vec2 a = p - vec2(0.0, 1.0);
  vec2 b = p - 0.5 * max(p.x + p.y, 0.0);
  return sqrt(min(dot(a, a), dot(b, b))) * sign(p.x - p.y);
}

// Icons in a box from -1 to 1, y up. Negative inside.
float icon(int id, vec2 p) {
  if (id == 1) {  // pause
    return min(sdRoundBox(p - vec2(-0.3, 0.0), vec2(0.16, 0.62), 0.06),
               sdRoundBox(p - vec2(0.3, 0.0), vec2(0.16, 0.62), 0.06));
  }
  if (id == 2) {  // fist
    float d = sdRoundBox(p - vec2(0.05, -0.12), vec2(0.55, 0.42), 0.2);
    for (int i = 0; i < 4; ++i) d = min(d, sdCircle(p - vec2(-0.34 + 0.26 * float(i), 0.33), 0.16));
    d = min(d, sdSegment(p, vec2(-0.5, -0.05), vec2(-0.1, -0.3)) - 0.13);  // thumb
    d = min(d, sdRoundBox(p - vec2(0.1, -0.72), vec2(0.34, 0.2), 0.05));  // wrist
    d = max(d, -(sdSegment(p, vec2(-0.22, 0.18), vec2(-0.22, 0.26)) - 0.025));
    return d;
  }
  if (id == 3) {  // kick: a leg with a boot and a motion streak
    float leg = sdSegment(p, vec2(-0.55, 0.8), vec2(-0.05, 0.05)) - 0.17;
    float shin = sdSegment(p, vec2(-0.05, 0.05), vec2(0.45, 0.15)) - 0.15;
    float boot = sdRoundBox(p - vec2(0.6, 0.05), vec2(0.22, 0.2), 0.1);
    float streak = min(sdSegment(p, vec2(0.2, -0.35), vec2(0.75, -0.35)), sdSegment(p, vec2(0.0, -0.62), vec2(0.55, -0.62))) - 0.06;
    return min(min(leg, shin), min(boot, streak));
  }
  if (id == 4) return sdStar5(p + vec2(0.0, 0.08), 0.95, 0.45);  // star
  if (id == 5) {  // lock
    float body = sdRoundBox(p - vec2(0.0, -0.3), vec2(0.62, 0.48), 0.12);
    float ring = abs(sdCircle(p - vec2(0.0, 0.28), 0.36)) - 0.11;
    ring = max(ring, -(p.y - 0.15));
    float d = min(body, ring);
    float hole = min(sdCircle(p - vec2(0.0, -0.22), 0.12), sdRoundBox(p - vec2(0.0, -0.42), vec2(0.05, 0.16), 0.03));
    return max(d, -hole);
  }
  if (id == 6) {  // coin
    float d = sdCircle(p, 0.9);
    d = max(d, -(abs(sdCircle(p, 0.66)) - 0.07));
    float bar = sdRoundBox(p, vec2(0.1, 0.38), 0.05);
    return max(d, -bar);
  }
  if (id == 7 || id == 8) {  // arrows
    if (id == 8) p.x = -p.x;
    float head = sdTriangle(p, vec2(-0.85, 0.0), vec2(-0.1, 0.65), vec2(-0.1, -0.65));
    float shaft = sdRoundBox(p - vec2(0.3, 0.0), vec2(0.45, 0.2), 0.06);
    return min(head, shaft);
  }
  if (id == 9) return sdHeart(p * 0.72 + vec2(0.0, 0.5)) / 0.72;  // heart
  if (id == 10) {  // car
    float body = sdRoundBox(p - vec2(0.0, -0.12), vec2(0.92, 0.26), 0.12);
    float cabin = sdRoundBox(p - vec2(-0.05, 0.26), vec2(0.5, 0.24), 0.16);
    float d = min(body, cabin);
    vec2 w1 = p - vec2(-0.5, -0.42), w2 = p - vec2(0.5, -0.42);
    d = max(d, -(min(sdCircle(w1, 0.28), sdCircle(w2, 0.28))));
    d = min(d, min(sdCircle(w1, 0.2), sdCircle(w2, 0.2)));
    float glass = sdRoundBox(p - vec2(-0.05, 0.28), vec2(0.38, 0.14), 0.08);
    return max(d, -glass);
  }
  if (id == 11) {  // special: a lightning bolt
    return min(sdTriangle(p, vec2(0.25, 0.95), vec2(-0.55, -0.1), vec2(0.1, -0.1)),
               sdTriangle(p, vec2(-0.25, -0.95), vec2(0.55, 0.1), vec2(-0.1, 0.1)));
  }
  if (id == 13) {  // picture: a frame with a hill and a sun
    float frame = abs(sdRoundBox(p, vec2(0.9, 0.72), 0.12)) - 0.07;
    float hill = max(sdCircle(p - vec2(-0.15, -1.25), 1.05), sdRoundBox(p, vec2(0.78, 0.6), 0.05));
    float sun = sdCircle(p - vec2(0.42, 0.3), 0.17);
    return min(frame, min(hill, sun));
  }
  if (id == 12) {  // back: a U-turn arrow
    float arc = abs(sdCircle(p - vec2(0.15, -0.05), 0.48)) - 0.12;
    arc = max(arc, -(p.x - 0.15));
    float top = sdSegment(p, vec2(-0.3, 0.43), vec2(0.15, 0.43)) - 0.12;
    float bottom = sdSegment(p, vec2(-0.55, -0.53), vec2(0.15, -0.53)) - 0.12;
    float head = sdTriangle(p, vec2(-0.75, 0.43), vec2(-0.25, 0.85), vec2(-0.25, 0.01));
    return min(min(arc, top), min(bottom, head));
  }
  return 1.0;
}


)";

// Finds the tile from the pixel: with tiles of 128 and four columns, pixel (300.5, 130.5) lies in
// column 2, row 1, which is id 1 * 4 + 2 + 1 = 7. The rest of the cell is stretched to
// -uBox..uBox, here about (-0.34, -1.06). gl_FragCoord counts y from the bottom, so icons are
// stored upright with y up, and UiRenderer::icon gives the larger v to the quad's top edge. The
// clamp keeps distances up to 0.125 units from the outline at range 4; beyond that the value is
// flat 0 or 1.
inline constexpr const char* kIconBakeMain = R"(
uniform float uTile;      // pixels a tile
uniform float uColumns;   // tiles a row
uniform float uBox;       // icon units from the centre to a tile's edge
uniform float uIconRange;
out vec4 fragColor;
void main() {
  vec2 cell = gl_FragCoord.xy / uTile;
  vec2 tile = floor(cell);
  int id = int(tile.y * uColumns + tile.x) + 1;
  vec2 p = (cell - tile) * (2.0 * uBox) - uBox;
  float d = icon(id, p);
  fragColor = vec4(clamp(0.5 - d * uIconRange, 0.0, 1.0), 0.0, 0.0, 1.0);
}
)";

}  // namespace rumble::shaders
