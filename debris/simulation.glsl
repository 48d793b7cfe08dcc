#version 410 core
// Advances every debris piece by one frame. A piece is texel (i, 0) of the four state stages:
//   0 (pos.xy, vel.xy)  1 (life, grav, ang, spin)  2 (size, sd, spawned, lifeS)  3 (z, vz, tilt, tspd)
// The program is run once per stage with identical inputs; `stage` picks the quarter written,
// so every computation here must be deterministic.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;      // the effect's picture of this frame (premultiplied)
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D physTex;    // .rg body velocity
uniform sampler2D fieldTex;   // .r coverage, .g narrow soft mask, .b wide soft mask
uniform sampler2D motionTex;  // .r motion history

uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float stage;
uniform float aspect;
uniform float mFloor;

uniform float mG;
uniform float mTau;
uniform float mInherit;
uniform float mPop;
uniform float mSpin;
uniform float mLife;
uniform float mSizeMin;
uniform float mSizeMax;
uniform float mSpawn;
uniform float mDrip;
uniform float mTurb;
uniform float mSizeBy;
uniform float mRest;
uniform float mFric;
uniform float mCollide;

// Written out and `precise` like the library's hashes: every driver makes the same choices.
float h21(vec2 p)
{
    precise vec2 q = fract(p * vec2(123.34, 456.21));
    q += q.x * (q.x + 45.32) + q.y * (q.y + 45.32);
    precise float h = q.x * q.y;
    return fract(h);
}

// Central differences of the wide soft mask; it rises toward the inside of the body.
vec2 wideMaskGradient(vec2 p)
{
    return vec2(texture(fieldTex, p + vec2(0.004, 0.0)).b - texture(fieldTex, p - vec2(0.004, 0.0)).b,
                texture(fieldTex, p + vec2(0.0, 0.004)).b - texture(fieldTex, p - vec2(0.0, 0.004)).b);
}

void main()
{
    int idx = int(gl_FragCoord.x);
    float i = float(idx);
    vec4 S0 = texelFetch(s0Tex, ivec2(idx, 0), 0);
    vec4 S1 = texelFetch(s1Tex, ivec2(idx, 0), 0);
    vec4 S2 = texelFetch(s2Tex, ivec2(idx, 0), 0);
    vec4 S3 = texelFetch(s3Tex, ivec2(idx, 0), 0);

    vec2 pos = S0.xy;
    vec2 vel = S0.zw;
    float life = S1.x;
    float grav = S1.y;
    float ang = S1.z;
    float spin = S1.w;
    float size = S2.x;
    float sd = S2.y;
    float spawned = 0.0;
    float lifeS = S2.w > 0.1 ? S2.w : 1.0;
    float z = S3.x;
    float vz = S3.y;
    float tilt = S3.z;
    float tspd = S3.w;

    if (life > 0.0) {
        // Bigger pieces keep their speed longer and fall faster.
        float sizeMid = 0.5 * (mSizeMin + mSizeMax);
        float tau = mTau * clamp(size / max(sizeMid, 0.0001), 0.35, 2.8);
        float k = exp(-dt / tau);
        vec2 gv = vec2(0.0, -grav * tau);
        vec2 vPrev = vel;
        // Exact solution of linear drag under constant gravity: independent of the frame rate.
        vel = gv + (vPrev - gv) * k;
        vel += vec2(h21(vec2(i, seed)) - 0.5, h21(vec2(seed, i + 5.0)) - 0.5)
             * mTurb * vec2(1.0 / aspect, 1.0) * sqrt(dt) * 4.0;
        pos += gv * dt + (vPrev - gv) * tau * (1.0 - k);
        float age = (1.0 - life) * mLife;

        // Only pieces at the body's depth, and not in their first moments, meet the body.
        if (mCollide > 0.0 && age > 0.08 && abs(z) < 0.28) {
            vec4 Fc = texture(fieldTex, pos);
            if (Fc.r > 0.5) {
                vec2 gn = wideMaskGradient(pos);
                vec2 gP = vec2(gn.x / aspect, gn.y);
                float gl = length(gP);
                if (gl > 0.000001) {
                    vec2 n = -gP / gl;
                    vec2 vP = vec2(vel.x * aspect, vel.y);
                    vec2 bP = 1.6 * texture(physTex, pos).rg;
                    bP.x *= aspect;
                    vec2 vr = vP - bP;
                    float vn = dot(vr, n);
                    if (vn < 0.0) {
                        vec2 vt = vr - vn * n;
                        float r = mRest * mCollide;
                        float fr = mFric * mCollide;
                        vr = -r * vn * n + vt * (1.0 - fr);
                        spin += (vt.x * n.y - vt.y * n.x) * 40.0 * fr;
                        tspd += abs(vn) * 6.0 * fr;
                        vec2 vw = bP + vr;
                        vel = vec2(vw.x / aspect, vw.y);
                    }
                    float pen = max((Fc.g - 0.5) * 0.03, 0.0) + 0.004;
                    pos += vec2(n.x / aspect, n.y) * pen * mCollide;
                }
            }
        }

        // Floating and rising pieces ignore the floor.
        if (mFloor > 0.5 && mCollide > 0.0 && grav > 0.05) {
            float fy = FLOOR_LINE + 0.5 * size;
            if (pos.y < fy) {
                pos.y = fy;
                if (vel.y < 0.0) {
                    vel.y = -vel.y * mRest;
                    if (vel.y < 0.06) vel.y = 0.0;
                    vel.x *= 1.0 - 0.7 * mFric;
                    spin *= 0.4;
                    tspd *= 0.3;
                }
                vel.x *= exp(-6.0 * mFric * dt);
                tilt = mix(tilt, floor(tilt / 3.14159 + 0.5) * 3.14159, 0.25);
            }
        }

        if (mCollide > 0.0) {
            if (pos.x < 0.0 && vel.x < 0.0) {
                pos.x = 0.0;
                vel.x = -vel.x * mRest;
            }
            if (pos.x > 1.0 && vel.x > 0.0) {
                pos.x = 1.0;
                vel.x = -vel.x * mRest;
            }
        }

        vz *= k;
        z += vz * dt;
        z = clamp(z, -1.1, 3.0);
        ang += spin * dt;
        spin *= exp(-dt / 1.5);
        tilt += tspd * dt;
        tspd *= exp(-dt / 2.0);
        life -= dt / (mLife * lifeS);
        if (pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35) life = 0.0;
    } else if (h21(vec2(i, seed)) < min(amount * 0.6 * mSpawn, 0.95)) {
        for (int kk = 0; kk < 24; ++kk) {
            float k = float(kk);
            // The hashed points are `precise` too: a fused multiply-add would pick other ones.
            precise vec2 along = vec2(i * 1.37 + k, seed * 1.1), across = vec2(k * 2.11 + i, seed * 1.7 + 3.0);
            vec2 c = vec2(h21(along), h21(across));
            vec2 bv = 1.6 * texture(physTex, c).rg;
            float spd = length(vec2(bv.x * aspect, bv.y));
            float edge = 1.0 - abs(texture(fieldTex, c).b - 0.5) * 2.0;
            // Pieces break only off the silhouette and where the effect drew.
            if (edge < 0.35 || texture(fxTex, c).a < 0.6) continue;
            vec2 gn = wideMaskGradient(c);
            float gl = length(gn);
            vec2 nout = gl > 0.00001 ? -gn / gl : vec2(0.0);
            // A slow, downward-facing part of the surface may drip, moving or not; every
            // other piece breaks off only where the subject moved, and fast.
            bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
            if (!drip) {
                float mot = useMotion > 0.5 ? texture(motionTex, c).r : 1.0;
                if (mot < 0.3 || spd < 0.15) continue;
            }
            if (drip && h21(vec2(i + 3.0, seed * 2.3)) > 0.25) continue;

            vec4 hh = vec4(h21(vec2(i, seed + 7.0)), h21(vec2(i + 9.0, seed)),
                           h21(vec2(seed, i * 3.0)), h21(vec2(seed * 0.7, i + 11.0)));
            float strong = smoothstep(0.15, 1.2, spd);
            vec2 inherited = bv * mInherit * inertia;
            pos = c;
            if (drip) {
                vel = vec2(0.0, -0.05);
            } else {
                vel = inherited
                    + nout * (mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong)) * vec2(1.0 / aspect, 1.0) * inertia
                    + vec2(hh.x - 0.5, hh.y - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
            }
            z = 0.0;
            vz = drip ? 0.0 : (hh.w - 0.5) * 2.0 * (mPop * 1.8 + 0.15) * (0.4 + strong) * inertia;
            life = 1.0;
            grav = (mG >= 0.0 && mG < 0.5) ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
            ang = 0.0;
            spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
            tilt = 0.0;
            tspd = (hh.z - 0.5) * 2.0 * (mSpin * 1.2 + 0.4) * (0.4 + strong);

            // Violent moves give bigger chunks for positive mSizeBy, smaller drops for negative.
            float sMid = 0.5 * (mSizeMin + mSizeMax);
            float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
            size = mix(sMid, target, strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z);
            size *= exp((hh.w - 0.5) * 1.9);
            size = clamp(size, 0.4 * mSizeMin, 2.0 * mSizeMax);

            // Light pieces are flung harder, heavy ones lag.
            float massK = clamp(size / max(sMid, 0.0001), 0.4, 2.5);
            if (!drip) {
                vel = (vel - inherited) / sqrt(massK) + inherited * (0.7 + 0.6 * fract(hh.y * 5.3));
            }
            lifeS = 0.6 + 0.8 * fract(hh.x * 7.31 + hh.w);
            sd = hh.x * 97.0;
            spawned = 1.0;
            break;
        }
    }

    if (stage < 0.5) fragColor = vec4(pos, vel);
    else if (stage < 1.5) fragColor = vec4(max(life, 0.0), grav, ang, spin);
    else if (stage < 2.5) fragColor = vec4(size, sd, spawned, lifeS);
    else fragColor = vec4(z, vz, tilt, tspd);
}
