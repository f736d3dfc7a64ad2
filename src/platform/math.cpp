/*
 * Implements the vector, quaternion and angle helpers that are too long to sit inline. Vectors and
 * quaternions too short to normalise give a fixed result, zero or identity, instead of a division
 * by almost nothing. Cosines are clamped before acos and asin, since rounding can carry them just
 * past 1 and turn the angle into NaN. Euler and EulerAngles share one yaw, pitch, roll order and
 * must change together.
 */
#include "platform/math.h"

#include <algorithm>

namespace eng {

Vec2 Vec2::Normalized() const {
  float len = Length();
  return len > 1e-6f ? Vec2{x / len, y / len} : Vec2{};
}

Vec2 Vec2::ClampMagnitude(Vec2 v, float max) {
  float len = v.Length();
  return len > max && len > 0 ? v * (max / len) : v;
}

Vec3 Vec3::Normalized() const {
  float len = Length();
  return len > 1e-6f ? Vec3{x / len, y / len, z / len} : Vec3{};
}

float Vec3::Angle(Vec3 a, Vec3 b) {
  // One root of the product replaces two separate lengths, and a zero vector makes it zero, caught
  // on the next line.
  float denom = std::sqrt(a.SqrLength() * b.SqrLength());
  if (denom < 1e-12f) return 0.0f;
  float c = std::clamp(Dot(a, b) / denom, -1.0f, 1.0f);
  return std::acos(c) * kRad2Deg;
}

Vec3 Vec3::MoveTowards(Vec3 from, Vec3 to, float maxDelta) {
  Vec3 d = to - from;
  float len = d.Length();
  // Returning `to` itself stops overshoot and lets callers compare for arrival exactly; the second
  // test keeps a zero length out of the division.
  if (len <= maxDelta || len < 1e-9f) return to;
  return from + d * (maxDelta / len);
}

Quat Quat::Normalized() const {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < 1e-9f) return Identity();
  return {x / len, y / len, z / len, w / len};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 a = axis.Normalized();
  // A quaternion holds half the angle: 90 degrees about Y gives y = w = sin 45 = 0.7071.
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

namespace {
// AngleAxis about a unit axis, which needs no normalising (the same numbers,
// signed zeros included, as AngleAxis gives): animators turn every bone of a
// figure through Euler each frame, most of them about one or two axes only.
inline Quat TurnAbout(float degrees, float ax, float ay, float az) {
  float h = degrees * kDeg2Rad * 0.5f;
  if (h == 0) return {ax * h, ay * h, az * h, 1.0f};  // sin(+-0) is +-0, cos(+-0) is 1
  float s = std::sin(h);
  return {ax * s, ay * s, az * s, std::cos(h)};
}
}  // namespace

Quat Quat::Euler(Vec3 d) {
  Quat qy = TurnAbout(d.y, 0, 1, 0);
  Quat qx = TurnAbout(d.x, 1, 0, 0);
  Quat qz = TurnAbout(d.z, 0, 0, 1);
  // The rightmost factor acts on a vector first, so roll, pitch, yaw about fixed axes equals yaw,
  // pitch, roll about the object's own.
  return (qy * qx * qz).Normalized();
}

Vec3 Quat::EulerAngles() const {
  Quat q = Normalized();
  // These are entries of the rotation matrix, row then column. In terms of the angles, m12 is
  // -sin(pitch), while m02 and m22 are the sine and cosine of yaw, both times cos(pitch).
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float m20 = 2 * (q.x * q.z - q.w * q.y);
  float sp = std::clamp(-m12, -1.0f, 1.0f);
  float pitch = std::asin(sp);
  float yaw, roll;
  // Near straight up or down (beyond about 89.7 degrees) cos(pitch) vanishes and yaw and roll turn
  // about the same axis. Roll is then set to 0 and yaw takes the whole turn.
  if (std::fabs(sp) < 0.99999f) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    yaw = std::atan2(-m20, m00);
    roll = 0;
  }
  return {WrapAngle360(pitch * kRad2Deg), WrapAngle360(yaw * kRad2Deg),
          WrapAngle360(roll * kRad2Deg)};
}

static Quat FromBasis(Vec3 r, Vec3 u, Vec3 f) {
  // Columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch takes its root from a component that is large enough to divide by; s is four times
  // that component. A half turn about Y has trace -1 and m11 = 1, so s = 4 and y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrLength() < 1e-12f) return Identity();
  Vec3 r = Vec3::Cross(up, f);
  if (r.SqrLength() < 1e-10f) {
    // Forward is parallel to up: pick any perpendicular right.
    r = Vec3::Cross(Vec3{0, 0, 1}, f);
    if (r.SqrLength() < 1e-10f) r = Vec3::Cross(Vec3{1, 0, 0}, f);
  }
  r = r.Normalized();
  // Up is rebuilt from the other two axes, so the basis is orthonormal even when the given `up`
  // leans towards forward.
  Vec3 u = Vec3::Cross(f, r);
  return FromBasis(r, u, f);
}

float Quat::Angle(Quat a, Quat b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
  float angle = std::acos(d) * 2.0f * kRad2Deg;
  return angle < 1e-3f ? 0.0f : angle;
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = Dot(a, b);
  // Negating b keeps its rotation but makes the blend take the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(theta) below nears zero, so a straight blend, normalised again,
  // stands in.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle <= 0.0f || angle <= maxDegrees) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3. A negative limit clamps to t = 0 and stays
  // at `from`.
  return Slerp(from, to, maxDegrees / angle);
}

float Repeat(float t, float length) {
  // Rounding down wraps negatives too: -30 with length 360 gives 330. `length` must be positive.
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float WrapAngle360(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270.
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  // Values a hair below zero round to 360 above; report them as 0.
  if (a > 359.9999f) a = 0.0f;
  return a;
}

float WrapAngle180(float degrees) {
  float a = WrapAngle360(degrees);
  return a > 180.0f ? a - 360.0f : a;
}

float DeltaAngle(float current, float target) {
  // From 350 to 10 the difference -340 repeats to 20; from 10 to 350 it is 340, then -20, the
  // short way back.
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace eng
