#pragma once
// CPU transcription of one frame of a live debris piece away from the body (no mask contact),
// in float arithmetic like the shader, written from the formulas: drag under gravity, floor,
// side walls, depth, rotation, life and leaving the frame. Turbulence is left out (the rows
// compared use mTurb 0).
namespace ref {

struct DebrisPiece {
  float posX = 0, posY = 0, velX = 0, velY = 0;  // stage 0
  float life = 0, grav = 0, ang = 0, spin = 0;   // stage 1
  float size = 0, sd = 0, spawned = 0, lifeS = 0;  // stage 2
  float z = 0, vz = 0, tilt = 0, tspd = 0;       // stage 3
};

struct DebrisStepParams {
  float dt = 1.0f / 60.0f;
  float mTau = 1, mSizeMin = 0.01f, mSizeMax = 0.03f, mLife = 1, mRest = 0, mFric = 0;
  float mCollide = 1;  // already scaled by `Collide`
  float mFloor = 1;    // `Ground`
};

DebrisPiece advanceLiveDebrisPiece(DebrisPiece p, const DebrisStepParams& q);

// The shader's hash of a 2-vector, in float arithmetic.
float debrisHash(float x, float y);

}  // namespace ref
