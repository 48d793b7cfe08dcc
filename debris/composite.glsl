#version 410 core
// The final picture of a debris frame: the effect's image with every live piece drawn in
// front of it (flying at the camera) or behind it (showing only through transparent parts),
// shaped and lit by the material, with perspective, one frame of motion blur, flutter, an
// end-of-life dissolve, a contact shadow on the floor and additive glow.
// The debris definitions (debris/program_texts.h) and the piece table's layout
// (debris/piece_table.glsl) come before this text. Two more programs are made of it: with
// PIECE_TABLE_PASS defined, the piece pass writing each piece's own values (pieceFromState)
// into the table once per frame; with PIECE_TABLE defined, a composite reading them from the
// table instead of working them out at every pixel.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;     // the effect's picture at render size (premultiplied)
uniform sampler2D atlasTex;  // one 32 x 32 tile per piece
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform usampler2D tileTex;  // the pieces of each screen tile (debris/bins.glsl)
uniform vec2 tileScale;      // screen tiles per unit of uv; 0: no tile lists, every piece

uniform float lastDt;
uniform float aspect;
uniform float ptime;

// The material. A material's own program defines MATERIAL_CONSTANTS and declares these
// as constants of its row instead (debris/program_texts.cpp), which leaves the other
// materials' code out: a branch on a uniform does not skip its code everywhere.
#ifndef MATERIAL_CONSTANTS
uniform float mLife;
uniform float mStretch;
uniform float mExpand;
uniform float mTwinkle;
uniform float mAdditive;
uniform float mQuant;
uniform float mFlutA;
uniform float mFlutW;
uniform int mShape;
#endif

const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);  // key light
const float DCAM = 2.0;                          // camera distance, frame heights
const vec2 ATLAS_GRID = vec2(ATLAS_COLUMNS, ATLAS_ROWS);

// Written out and `precise` like the library's hashes: every driver makes the same choices.
float h21(vec2 p)
{
    precise vec2 q = fract(p * vec2(123.34, 456.21));
    q += q.x * (q.x + 45.32) + q.y * (q.y + 45.32);
    precise float h = q.x * q.y;
    return fract(h);
}

// Straight colour of a premultiplied one, or d where there is next to nothing.
vec3 unpm(vec4 c, vec3 d)
{
    return c.a > 0.001 ? c.rgb / c.a : d;
}

// An angle defined everywhere, the origin included.
float satan(float y, float x)
{
    return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x);
}

// The pieces this pixel's screen tile lists, a bit per piece; every piece without lists.
uvec3 tilePieces()
{
    if (tileScale.x <= 0.0) return uvec3(0xFFFFFFFFu);
    return texelFetch(tileTex, ivec2(uv * tileScale), 0).xyz;
}

// Takes the lowest piece off a list, so that pieces are visited in increasing order.
int takeLowest(inout uvec3 pieces)
{
    int w = pieces.x != 0u ? 0 : pieces.y != 0u ? 1 : 2;
    uint bits = pieces[w];
    pieces[w] = bits & (bits - 1u);
    return 32 * w + findLSB(bits);
}

// Where a piece can show: a capsule (the points within a radius of a segment along the
// piece's path) outside which the mask the composite works out for it, with every factor it
// applies, stays at or below its cut of 0.001: the material's shape below 1e-4, the
// end-of-life blob below 8e-4. Lengths in units of the drawn size sz, along the path from
// the shape's centre. The shutter squeezes most shapes along the path by 1 + blurLen: a
// shape within a radius R then lies within R of the segment -blurLen R .. blurLen R.
void showCapsule(Piece r, float life, out vec2 a, out vec2 ab, out float radius2)
{
    float age = (1.0 - life) * mLife;
    float endB = 1.0 - smoothstep(0.0, 0.5, life);
    float sz = r.sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);
    float blurLen = r.spd * lastDt * 0.5 / max(sz, 0.0001);
    bool moving = r.spd > 0.0001;
    // Flutter moves the shape; Digital snaps it to its grid.
    vec2 centre = r.cp + vec2(mFlutA / max(mFlutW, 0.001) * sin(mFlutW * age + r.ph), 0.0) * r.persp;
    if (mQuant > 0.5) {
        float q = max(sz, 0.004);
        centre = (floor(r.cp / q) + 0.5) * q;
    }
    vec2 e = moving ? r.vP / r.spd : vec2(0.0);
    float squeeze = mShape == SHAPE_DROP || mShape == SHAPE_SPARK || mQuant > 0.5 ? 0.0 : blurLen;
    // The shape: Fragment's outline within 0.94, Solid's within 0.82, the leaf within
    // 0.42 x 1, gas three Gaussians 0.45 off centre at most, sand a disc of 1, Digital a
    // square of half-side 0.7. A drop is an ellipse as long as its stretch and 1 wide, a
    // spark's streak runs from -len to 0.3 len along its path, 1.24 wide either side.
    float radius = mShape == SHAPE_FRAGMENT ? 0.94
                 : mShape == SHAPE_SOLID ? 0.82
                 : mShape == SHAPE_LEAF ? 1.0847
                 : mShape == SHAPE_GAS ? 2.47
                 : mShape == SHAPE_GRAIN ? 1.0
                 : mShape == SHAPE_DIGITAL ? 0.99
                 : mShape == SHAPE_DROP ? 1.0
                 : 1.24;
    float from = -squeeze * radius;
    float to = squeeze * radius;
    if (mShape == SHAPE_DROP) {
        e = moving ? e : vec2(0.0, -1.0);
        to = 8.0 * mStretch * r.spd + blurLen;
        from = -to;
    } else if (mShape == SHAPE_SPARK) {
        e = moving ? e : vec2(0.0, 1.0);
        float len = 1.0 + 14.0 * mStretch * r.spd + blurLen;
        from = -len;
        to = 0.3 * len;
    }
    // The blob of the end of life, weighted by every factor of the mask, round the centre.
    float fade = (1.0 - 0.85 * endB) * (1.0 - 0.35 * clamp(0.35 * abs(r.z), 0.0, 0.6))
               * smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * blurLen);
    float k = 0.35 * 0.85 * endB * fade / 0.0008;
    float blob = k > 1.0 ? sqrt(log(k) / 1.6) : 0.0;
    from = min(from, -squeeze * blob);
    to = max(to, squeeze * blob);
    a = centre + from * sz * e;
    ab = (to - from) * sz * e;
    // A hundredth more for rounding.
    float outer = 1.01 * max(radius, blob) * sz;
    radius2 = outer * outer;
}

Piece pieceFromState(int idx)
{
    vec4 S0 = texelFetch(s0Tex, ivec2(idx, 0), 0);
    vec4 S1 = texelFetch(s1Tex, ivec2(idx, 0), 0);
    vec4 S2 = texelFetch(s2Tex, ivec2(idx, 0), 0);
    vec4 S3 = texelFetch(s3Tex, ivec2(idx, 0), 0);
    vec2 C = vec2(0.5 * aspect, 0.5);
    float life = S1.x;
    Piece r;
    r.posY = S0.y;
    r.z = S3.x;
    r.persp = DCAM / max(DCAM + r.z, 0.35);
    r.cp = C + (vec2(S0.x * aspect, S0.y) - C) * r.persp;
    r.vP = vec2(S0.z * aspect, S0.w) * r.persp;
    r.spd = length(r.vP);
    r.sz0 = S2.x * r.persp;
    // Reach: grows with stretch, expansion, flutter and one frame of travel so that
    // nothing visible is cut off.
    float ext = r.sz0 * (1.0 + mStretch * r.spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2
              + r.spd * lastDt * 1.5;
    // Dead pieces are not drawn, nor Digital's in its gaps of whole 1/15 s steps at random.
    bool drawn = life > 0.0 && !(mShape == SHAPE_DIGITAL && h21(vec2(float(idx), floor(15.0 * ptime))) < 0.18);
    r.reach2 = drawn ? ext * ext : -1.0;
    // The contact shadow of a live piece near the floor.
    float hgt = S0.y - FLOOR_LINE;
    float alive = life >= 0.001 ? 1.0 : 0.0;
    r.shadowW = hgt < SHADOW_HEIGHT ? exp(-SHADOW_FALLOFF * max(hgt, 0.0)) * alive * 0.5 : 0.0;
    r.shadowD = max(2.0 * r.sz0 * r.sz0, 0.000001);
    r.S1 = S1;
    r.ph = S2.y;
    r.tilt = S3.z;
    // Only the piece pass narrows a piece down to where it can show, for the composite that
    // reads its table: worked out at every pixel it would cost more than it saves. Light's
    // halo reaches as far as the piece does.
    r.showA = r.cp;
    r.showAB = vec2(0.0);
    r.showR2 = r.reach2;
#ifdef PIECE_TABLE_PASS
    if (mShape != SHAPE_GLINT) showCapsule(r, life, r.showA, r.showAB, r.showR2);
#endif
    return r;
}

// The piece the composite visits: read from the table the piece pass wrote, or worked out
// from the state.
Piece pieceOf(int idx)
{
#ifdef PIECE_TABLE
    return pieceAt(idx);
#else
    return pieceFromState(idx);
#endif
}

vec4 atlasAt(vec2 tile, vec2 x)
{
    return texture(atlasTex, (tile + x) / ATLAS_GRID);
}

#ifdef PIECE_TABLE_PASS
// The piece pass: texel (i, k) holds row k of piece i's entry.
void main()
{
    Piece p = pieceFromState(int(gl_FragCoord.x));
    fragColor = pieceRows(p)[int(gl_FragCoord.y)];
}
#else
void main()
{
    vec4 f = texture(fxTex, uv);
    vec2 P = vec2(uv.x * aspect, uv.y);
    bool shiny = mShape == SHAPE_SOLID || mShape == SHAPE_DROP || mShape == SHAPE_DIGITAL;

    vec4 front = vec4(0.0);
    vec4 back = vec4(0.0);
    float floorShadow = 0.0;
    vec3 glowF = vec3(0.0);
    vec3 glowB = vec3(0.0);

    // Light bounced from the effect around the pieces, and from the floor below them.
    vec4 envS = texture(fxTex, uv + vec2(0.05 / aspect, 0.0)) + texture(fxTex, uv - vec2(0.05 / aspect, 0.0))
              + texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05));
    vec3 env = unpm(envS * 0.25, vec3(0.0)) * min(envS.a * 0.25 + 0.15, 1.0);
    vec3 floorLight = unpm(texture(fxTex, vec2(uv.x, 0.04)), env);

    // The floor shadows of the tile's pieces, in the band above the bottom of the frame.
    uvec3 listed = tilePieces();
    uvec3 shading = uv.y < SHADOW_BAND ? listed : uvec3(0u);
    while (any(notEqual(shading, uvec3(0u)))) {
        Piece pc = pieceOf(takeLowest(shading));
        vec2 sp = vec2(P.x - pc.cp.x, (P.y - FLOOR_LINE) * SHADOW_SQUEEZE);
        floorShadow = max(floorShadow, exp(-dot(sp, sp) / pc.shadowD) * pc.shadowW);
    }

    // The tile's pieces that may show at this pixel: within reach, and within where their
    // mask can show if the piece pass said so. Branches do not save work where pixels run in
    // lock-step, a loop stops when the last of them is done: the drawing loop below runs as
    // often as the pixel of the group with most such pieces needs, not once per piece of the
    // tile.
    uvec3 near = uvec3(0u);
    while (any(notEqual(listed, uvec3(0u)))) {
        int idx = takeLowest(listed);
        Piece pc = pieceOf(idx);
        vec2 dp0 = P - pc.cp;
        vec2 da = P - pc.showA;
        vec2 ds = da - pc.showAB * clamp(dot(da, pc.showAB) / max(dot(pc.showAB, pc.showAB), 1e-30), 0.0, 1.0);
        if (dot(dp0, dp0) <= pc.reach2 && dot(ds, ds) <= pc.showR2) near[idx / 32] |= 1u << uint(idx % 32);
    }

    while (any(notEqual(near, uvec3(0u)))) {
        int idx = takeLowest(near);
        float i = float(idx);
        Piece pc = pieceOf(idx);
        float z = pc.z;
        float persp = pc.persp;
        vec2 cp = pc.cp;
        vec2 vP = pc.vP;
        float spd = pc.spd;
        float sz0 = pc.sz0;
        vec2 dp0 = P - cp;
        vec4 S1 = pc.S1;
        float life = S1.x;

        float age = (1.0 - life) * mLife;
        float ph = pc.ph;
        float endB = 1.0 - smoothstep(0.0, 0.5, life);
        float sz = sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);

        vec2 dp = dp0 - vec2(mFlutA / max(mFlutW, 0.001) * sin(mFlutW * age + ph), 0.0) * persp;
        // One frame of shutter: the shape is drawn stretched along its path.
        float blurLen = spd * lastDt * 0.5 / max(sz, 0.0001);
        if (spd > 0.0001 && mShape != SHAPE_DROP && mShape != SHAPE_SPARK) {
            vec2 e = vP / spd;
            dp -= e * dot(dp, e) * (1.0 - 1.0 / (1.0 + blurLen));
        }
        if (mQuant > 0.5) {
            float q = max(sz, 0.004);
            dp = P - (floor(cp / q) + 0.5) * q;
        }

        float ang = S1.z + (mFlutW > 0.0 ? 0.7 * sin(mFlutW * age + 1.3 * ph) : 0.0);
        float tilt = pc.tilt + (mFlutW > 0.0 ? 0.9 * sin(0.7 * mFlutW * age + ph) : 0.0);
        float ct = cos(tilt);
        // Leaves glide mostly face-on.
        float fore = max(abs(ct), mShape == SHAPE_LEAF ? 0.38 : 0.2);
        float ca = cos(ang);
        float sa = sin(ang);
        vec2 l = vec2(ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y) / sz;
        vec2 lf = vec2(l.x / fore, l.y);
        vec3 n = normalize(vec3(ca * sin(tilt), sa * sin(tilt), ct));
        float dif = abs(dot(n, Lk));
        float backside = ct < 0.0 ? 0.62 : 1.0;

        float m = 0.0;
        vec4 c = vec4(0.0);
        float emissive = 0.0;
        float thick = 0.0;
        vec2 tile = vec2(float(idx % ATLAS_COLUMNS), float(idx / ATLAS_COLUMNS));
        vec2 tuv = clamp(lf * 0.5 + 0.5, 0.02, 0.98);

        if (mShape == SHAPE_FRAGMENT) {
            float th = satan(lf.y, lf.x);
            float rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
            float r = length(lf);
            m = 1.0 - smoothstep(rr - 0.06, rr, r);
            thick = 0.35 * smoothstep(rr - 0.12 - 0.25 * (1.0 - fore), rr - 0.04, r);
            c = atlasAt(tile, tuv);
        } else if (mShape == SHAPE_SOLID) {
            float nn = 3.0 + floor(3.0 * fract(0.37 * ph));
            float th = satan(lf.y, lf.x) + ph;
            float rp = cos(3.14159 / nn) / cos(mod(th, 6.28318 / nn) - 3.14159 / nn);
            float r = length(lf);
            m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, r);
            thick = smoothstep(0.82 * rp - 0.1 - 0.35 * (1.0 - fore), 0.82 * rp - 0.02, r);
            c = atlasAt(tile, tuv);
            c.rgb += 0.3 * thick * c.a;  // a cut edge catching light
        } else if (mShape == SHAPE_LEAF) {
            float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
            m = abs(lf.y) <= 1.0 ? 1.0 - smoothstep(w - 0.05, w, abs(lf.x)) : 0.0;
            thick = 0.25 * smoothstep(w - 0.1, w - 0.02, abs(lf.x));
            c = atlasAt(tile, tuv);
            c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
            c.rgb += vec3(0.12, 0.14, 0.05) * exp(-90.0 * lf.x * lf.x) * c.a;  // midrib
        } else if (mShape == SHAPE_DROP) {
            vec2 e = spd > 0.0001 ? vP / spd : vec2(0.0, -1.0);
            vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
            q.x /= 1.0 + 8.0 * mStretch * spd + blurLen;
            m = 1.0 - smoothstep(0.85, 1.0, length(q));
            vec3 body = unpm(atlasAt(tile, vec2(0.5)), vec3(0.6));
            vec3 nd = vec3(0.9 * q, sqrt(max(1.0 - 0.81 * dot(q, q), 0.0)));
            float fr = pow(1.0 - nd.z, 3.0);
            vec3 col = mix(1.05 * body + 0.08, env + 0.6 * body + 0.25, fr)
                     + 1.6 * pow(max(dot(reflect(-Lk, nd), vec3(0.0, 0.0, 1.0)), 0.0), 50.0);
            c = vec4(col, 0.85 + 0.15 * fr);  // straight colour: drops skip the lighting below
        } else if (mShape == SHAPE_GAS) {
            float rot = age * (0.6 + 0.4 * fract(ph));
            vec2 o1 = 0.45 * vec2(cos(ph + rot), sin(ph + rot));
            vec2 o2 = 0.4 * vec2(cos(1.7 * ph - rot), sin(1.7 * ph - rot));
            m = 0.32 * (exp(-2.2 * dot(l, l)) + 0.7 * exp(-3.0 * dot(l - o1, l - o1))
                        + 0.6 * exp(-3.5 * dot(l - o2, l - o2)));
            c = vec4(unpm(atlasAt(tile, clamp(0.15 * l + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
            emissive = mAdditive;
        } else if (mShape == SHAPE_GLINT) {
            float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + 5.0 * ph);
            // A four-ray glint.
            m = (exp(-14.0 * dot(l, l))
                 + 0.5 * (exp(-22.0 * abs(l.x)) * exp(-1.5 * l.y * l.y)
                          + exp(-22.0 * abs(l.y)) * exp(-1.5 * l.x * l.x)))
              * mix(1.0, tw, mTwinkle);
            c = vec4(1.6 * mix(unpm(atlasAt(tile, vec2(0.5)), vec3(1.0)), vec3(1.0), 0.35), 1.0);
            emissive = 1.0;
        } else if (mShape == SHAPE_SPARK) {
            vec2 e = spd > 0.0001 ? vP / spd : vec2(0.0, 1.0);
            vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
            float len = 1.0 + 14.0 * mStretch * spd + blurLen;
            float along = clamp(q.x / len, -1.0, 0.3);
            m = exp(-6.0 * q.y * q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len));
            m *= mix(1.0, 0.7 + 0.3 * sin(30.0 * ptime + 7.0 * ph), mTwinkle);
            // White-hot cooling to orange and red.
            float cool = smoothstep(0.0, 1.0, age / max(mLife, 0.001));
            vec3 hot = 1.8 * mix(unpm(atlasAt(tile, vec2(0.5)), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4);
            c = vec4(mix(hot, vec3(1.0, 0.35, 0.08), 0.6 * cool), 1.0);
            emissive = 1.0;
        } else if (mShape == SHAPE_GRAIN) {
            m = 1.0 - smoothstep(0.7, 1.0, length(l));
            c = vec4(unpm(atlasAt(tile, vec2(0.5)), vec3(0.7)) * (0.8 + 0.4 * h21(vec2(i, 3.0))), 1.0);
        } else {
            // Digital (its random gaps are left out above): on a grid of its own size.
            vec2 lq = dp / sz;
            float k = max(abs(lq.x), abs(lq.y));
            m = k <= 0.7 ? 1.0 : 0.0;
            thick = k >= 0.55 ? 0.4 : 0.0;
            c = atlasAt(tile, clamp(0.5 * lq + 0.5, 0.02, 0.98));
        }

        if (emissive < 0.5 && mShape != SHAPE_DROP) {
            vec3 alb = unpm(c, vec3(0.5));
            float nearFloor = exp(-10.0 * max(pc.posY - FLOOR_LINE, 0.0));
            vec3 floorBounce = floorLight * 0.25 * nearFloor;
            vec3 col = alb * (0.34 + 0.8 * dif) * backside + env * alb * 0.45 + floorBounce * alb;
            col = mix(col, 0.55 * col, thick);
            if (shiny) col += 0.8 * pow(max(dot(reflect(-Lk, n), vec3(0.0, 0.0, 1.0)), 0.0), 40.0);
            c = vec4(min(col, vec3(1.0)) * c.a, c.a);
        }

        c.rgb *= 0.72 + 0.56 * fract(3.17 * ph);

        if (mShape == SHAPE_GAS) {
            // A gas keeps its mass while it spreads.
            float spread = 1.0 + mExpand * (1.0 - life);
            m /= spread * spread;
        } else if (mShape == SHAPE_GLINT) {
            m += 0.18 / (1.0 + 10.0 * dot(l, l));  // halo
        }

        // In the last part of its life the shape melts into a soft blob.
        float blob = 0.85 * exp(-1.6 * dot(lf, lf));
        m = mix(m, min(m, blob) + 0.35 * blob, endB) * (1.0 - 0.85 * endB);

        float dof = clamp(0.35 * abs(z), 0.0, 0.6);
        m *= 1.0 - 0.35 * dof;
        if (z > 0.0) c.rgb *= 1.0 - clamp(0.18 * z, 0.0, 0.45);  // far pieces are dimmer

        m *= smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * blurLen);
        if (m <= 0.001) continue;

        bool inFront = z < -0.05;
        if (emissive > 0.0) {
            if (inFront) glowF += c.rgb * m * emissive;
            else glowB += c.rgb * m * emissive;
            c *= 1.0 - emissive;
        }
        c *= m;
        // A later piece covers an earlier one.
        if (inFront) front = c + front * (1.0 - c.a);
        else back = c + back * (1.0 - c.a);
    }

    vec4 gB = vec4(glowB, clamp(max(glowB.r, max(glowB.g, glowB.b)), 0.0, 1.0));
    vec4 gF = vec4(glowF, clamp(max(glowF.r, max(glowF.g, glowF.b)), 0.0, 1.0));
    vec4 behind = back + gB * (1.0 - back.a);
    behind += vec4(0.0, 0.0, 0.0, floorShadow) * (1.0 - behind.a);
    // The effect covers the pieces behind it.
    vec4 res = f + behind * (1.0 - f.a);
    vec4 infront = front + gF * (1.0 - front.a);
    vec4 o = infront + res * (1.0 - infront.a);
    o.a = clamp(o.a, 0.0, 1.0);
    fragColor = vec4(clamp(o.rgb, vec3(0.0), vec3(o.a)), o.a);
}
#endif
