#include "reference/debris_reference.h"

#include <algorithm>
#include <cmath>

#include "debris/debris_frame.h"

namespace ref {

namespace {
float fract(float v) { return v - std::floor(v); }
}  // namespace

float debrisHash(float x, float y) {
  x = fract(x * 123.34f);
  y = fract(y * 456.21f);
  const float d = x * (x + 45.32f) + y * (y + 45.32f);
  x += d;
  y += d;
  return fract(x * y);
}

DebrisPiece advanceLiveDebrisPiece(DebrisPiece p, const DebrisStepParams& q) {
  const float dt = q.dt;
  const float sizeMid = 0.5f * (q.mSizeMin + q.mSizeMax);
  const float tau = q.mTau * std::clamp(p.size / std::max(sizeMid, 0.0001f), 0.35f, 2.8f);
  const float k = std::exp(-dt / tau);
  const float gvY = -p.grav * tau;
  const float vPrevX = p.velX, vPrevY = p.velY;
  p.velX = vPrevX * k;
  p.velY = gvY + (vPrevY - gvY) * k;
  p.posX += vPrevX * tau * (1.0f - k);
  p.posY += gvY * dt + (vPrevY - gvY) * tau * (1.0f - k);

  if (q.mFloor > 0.5f && q.mCollide > 0.0f && p.grav > 0.05f) {
    const float fy = debris::kFloorLine + 0.5f * p.size;
    if (p.posY < fy) {
      p.posY = fy;
      if (p.velY < 0.0f) {
        p.velY = -p.velY * q.mRest;
        if (p.velY < 0.06f) p.velY = 0.0f;
        p.velX *= 1.0f - 0.7f * q.mFric;
        p.spin *= 0.4f;
        p.tspd *= 0.3f;
      }
      p.velX *= std::exp(-6.0f * q.mFric * dt);
      p.tilt = p.tilt + (std::floor(p.tilt / 3.14159f + 0.5f) * 3.14159f - p.tilt) * 0.25f;
    }
  }
  if (q.mCollide > 0.0f) {
    if (p.posX < 0.0f && p.velX < 0.0f) {
      p.posX = 0.0f;
      p.velX = -p.velX * q.mRest;
    }
    if (p.posX > 1.0f && p.velX > 0.0f) {
      p.posX = 1.0f;
      p.velX = -p.velX * q.mRest;
    }
  }
  p.vz *= k;
  p.z = std::clamp(p.z + p.vz * dt, -1.1f, 3.0f);
  p.ang += p.spin * dt;
  p.spin *= std::exp(-dt / 1.5f);
  p.tilt += p.tspd * dt;
  p.tspd *= std::exp(-dt / 2.0f);
  const float lifeS = p.lifeS > 0.1f ? p.lifeS : 1.0f;
  p.life -= dt / (q.mLife * lifeS);
  if (p.posX < -0.2f || p.posX > 1.2f || p.posY < -0.2f || p.posY > 1.35f) p.life = 0.0f;
  p.life = std::max(p.life, 0.0f);
  p.lifeS = lifeS;
  p.spawned = 0.0f;
  return p;
}

}  // namespace ref
