/*
 * Builds and combines the rotations and 4x4 matrices used for placing and viewing things. Matrices
 * are stored column by column, so the element at a row and column is m[column * 4 + row], and
 * points are multiplied as columns on the right. Quaternions are written w, x, y, z. The view
 * looks along local -z, and lookRotation, lookAt and both projections agree on that, so changing
 * the sign in one means changing the others.
 */
#include "platform/math.h"

#include <algorithm>

namespace rumble {

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  // A direction of no length gives the default Quat.
  if (f.lengthSquared() < 1e-12f) return {};
  // Local -z goes to f, so local +z goes to -f.
  Vec3 zAxis = -f;
  Vec3 xAxis = cross(up, zAxis);
  if (xAxis.lengthSquared() < 1e-10f) xAxis = cross(Vec3{0, 0, 1}, zAxis);  // looking straight up or down
  // Reached when `up` and the direction both lie along the z axis, so that the second try fails as
  // well.
  if (xAxis.lengthSquared() < 1e-10f) xAxis = {1, 0, 0};
  xAxis = xAxis.normalized();
  Vec3 yAxis = cross(zAxis, xAxis);
  // Rotation matrix columns xAxis, yAxis, zAxis to a quaternion.
  float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
  float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
  float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by a value taken from the largest part of the quaternion, which keeps `s`
  // well away from zero. No rotation has trace 3, so s = 4 and w = 1; a half turn about y has
  // trace -1 and takes the m11 branch, again with s = 4 and y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
  }
  return q.normalized();
}

// `t` is held to 0..1, so the result never runs past either end.
Quat slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = dot(a, b);
  // A quaternion and its negative are the same rotation; flipping one makes the blend take the
  // shorter way round.
  if (d < 0) {
    b = {-b.w, -b.x, -b.y, -b.z};
    d = -d;
  }
  // For nearly equal rotations sin(theta) comes close to zero and the division below would lose
  // precision, so a straight blend, normalized again, stands in.
  if (d > 0.9995f) {
    Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    return r.normalized();
  }
  float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quat{a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb}
      .normalized();
}

// In degrees, from 0 to 180. A quaternion holds half the angle, hence the 2: a quarter turn
// against no rotation gives a dot product of 0.7071, acos 45 degrees, result 90. The absolute
// value makes a quaternion and its negative count as equal, and the cap at 1 keeps rounding from
// turning acos into NaN.
float angleBetween(Quat a, Quat b) {
  float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

// The first three columns are the rotated axes times their scale and the last is the position, so
// a point is scaled first, then rotated, then moved.
Mat4 Mat4::trs(Vec3 t, Quat r, Vec3 s) {
  Mat4 m;
  Vec3 x = r.rotate({1, 0, 0}) * s.x, y = r.rotate({0, 1, 0}) * s.y, z = r.rotate({0, 0, 1}) * s.z;
  m.m[0] = x.x;
  m.m[1] = x.y;
  m.m[2] = x.z;
  m.m[3] = 0;
  m.m[4] = y.x;
  m.m[5] = y.y;
  m.m[6] = y.z;
  m.m[7] = 0;
  m.m[8] = z.x;
  m.m[9] = z.y;
  m.m[10] = z.z;
  m.m[11] = 0;
  m.m[12] = t.x;
  m.m[13] = t.y;
  m.m[14] = t.z;
  m.m[15] = 1;
  return m;
}

// `n` and `f` are positive distances and must differ, and `aspect` must not be 0. The -1 puts -z
// into w, and after the division by w the near plane lands at -1 and the far plane at 1.
Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
  Mat4 m;
  float t = 1.0f / std::tan(fovYDeg * kDegToRad * 0.5f);
  for (float& v : m.m) v = 0;
  m.m[0] = t / aspect;
  m.m[5] = t;
  m.m[10] = (f + n) / (n - f);
  m.m[11] = -1;
  m.m[14] = 2 * f * n / (n - f);
  return m;
}

// Maps the box to -1..1 on each axis: with l = 0 and r = 800, x = 0 gives -1 and x = 800 gives 1.
// Only these six elements are set; the others keep what a default Mat4 holds.
Mat4 Mat4::orthographic(float l, float r, float b, float t, float n, float f) {
  Mat4 m;
  m.m[0] = 2 / (r - l);
  m.m[5] = 2 / (t - b);
  m.m[10] = -2 / (f - n);
  m.m[12] = -(r + l) / (r - l);
  m.m[13] = -(t + b) / (t - b);
  m.m[14] = -(f + n) / (f - n);
  return m;
}

// The inverse of placing a camera at `eye`: the axes go into the rows instead of the columns, and
// the last column moves `eye` to the origin. `up` must not lie along the view direction, since
// their cross product then has no length to normalize.
Mat4 Mat4::lookAt(Vec3 eye, Vec3 target, Vec3 up) {
  Vec3 f = (target - eye).normalized();
  Vec3 s = cross(f, up).normalized();
  Vec3 u = cross(s, f);
  Mat4 m;
  m.m[0] = s.x;
  m.m[4] = s.y;
  m.m[8] = s.z;
  m.m[1] = u.x;
  m.m[5] = u.y;
  m.m[9] = u.z;
  m.m[2] = -f.x;
  m.m[6] = -f.y;
  m.m[10] = -f.z;
  m.m[12] = -dot(s, eye);
  m.m[13] = -dot(u, eye);
  m.m[14] = dot(f, eye);
  return m;
}

// The right-hand matrix acts first: (a * b) applied to a point is a applied to the result of b.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float v = 0;
      for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = v;
    }
  return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Plain placements have w = 1 and skip the division; with w = 0 the undivided values are
  // returned.
  return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

// Works for any invertible matrix, projections included: each entry is a signed 3x3 determinant of
// the other rows and columns, already transposed, and is divided by the full determinant at the
// end.
Mat4 Mat4::inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Reuses the four entries just computed for the first row of the result, multiplied by the first
  // column of the source.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A matrix that cannot be inverted gives a default Mat4. The limit is on the determinant, not
  // the scale: a uniform scale of 1e-7 has determinant 1e-21 and already falls under it.
  if (std::fabs(det) < 1e-20f) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

}  // namespace rumble
