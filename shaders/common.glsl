
// ---------------------------------------------------------------- TarnFX common
// Shared by the main, pre and state programs of every effect. Positions are uv (0..1 over
// the picture, y up) unless a name says P space (x scaled by the aspect ratio).
// All colours are premultiplied unless a name says straight.

#define PI 3.14159265359
#define TAU 6.28318530718

// ---- framework inputs
uniform vec2 maxUV;            // extent of the picture inside inputTexture
uniform sampler2D maskField;   // r mask, g soft blur, b wide blur, a luma
uniform vec2 fieldTexel;
uniform float beatClock;       // bars elapsed, fractional
uniform sampler2D motionField; // r history, g raw motion, b luma
uniform sampler2D physField;   // rg body velocity (uv/s), ba inertial displacement (uv)
uniform sampler2D reliefSlopes; // Studio 3D's body and luma slopes (fields/relief_slopes.glsl)
uniform sampler2D stateTex;
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
uniform sampler2D echoTex0;
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;
uniform int echoCount;
uniform sampler2D preTex;
uniform vec2 preTexel;
uniform sampler2D fxPointTable; // one texel per grid cell, from the effect's fxPoint
uniform vec2 fxPointOrigin;     // the grid cell of the table's first texel

// Every accessor clamps, so reads beyond the picture repeat its edge.
vec2 fxClampUV(vec2 p) { return clamp(p, vec2(0.0), vec2(1.0)); }

// Straight colour of a premultiplied one; nearly transparent pixels carry no colour.
vec3 fxStraight(vec4 c) { return c.a > 0.0001 ? c.rgb / c.a : vec3(0.0); }

// ---- field and memory accessors
vec4 field(vec2 p) { return texture(maskField, fxClampUV(p)); }
vec4 motionAt(vec2 p) { return texture(motionField, fxClampUV(p)); }
vec2 bodyVel(vec2 p) { return texture(physField, fxClampUV(p)).rg; }
vec2 inertiaD(vec2 p) { return texture(physField, fxClampUV(p)).ba; }
vec4 stateAt(vec2 p) { return texture(stateTex, fxClampUV(p)); }
vec4 preAt(vec2 p) { return texture(preTex, fxClampUV(p)); }

// Unfiltered texel under p, so per-cell data comes back exactly; p = 1 is the last texel.
ivec2 fxCellIndex(vec2 p, ivec2 size) {
    ivec2 last = max(size - ivec2(1), ivec2(0));
    return clamp(ivec2(fxClampUV(p) * vec2(size)), ivec2(0), last);
}
vec4 stateCell(vec2 p) { return texelFetch(stateTex, fxCellIndex(p, textureSize(stateTex, 0)), 0); }
vec4 preCell(vec2 p) { return texelFetch(preTex, fxCellIndex(p, textureSize(preTex, 0)), 0); }

// What the effect's fxPoint gave for grid cell id this frame. A cell beyond the table (only
// a displacement beyond the inertia stage's reach asks for one) reads the nearest entry.
vec4 fxPointAt(vec2 id) {
    ivec2 last = textureSize(fxPointTable, 0) - ivec2(1);
    return texelFetch(fxPointTable, clamp(ivec2(id - fxPointOrigin), ivec2(0), last), 0);
}

// Past frames, newest first; every index beyond 2 reads the oldest.
vec4 echoAt(int i, vec2 p) {
    vec2 c = fxClampUV(p);
    if (i == 0) return texture(echoTex0, c);
    if (i == 1) return texture(echoTex1, c);
    if (i == 2) return texture(echoTex2, c);
    return texture(echoTex3, c);
}

// ---- coordinates
float ASPECT() { return resolution.x / max(resolution.y, 1.0); }
float PX() { return 1.0 / max(resolution.y, 1.0); }
vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }
vec2 toUV(vec2 P) { return vec2(P.x / ASPECT(), P.y); }
mat2 rot2(float a) {
    float c = cos(a), s = sin(a);
    return mat2(c, s, -s, c);
}

// ---- hashing and noise: the constants fix the patterns effects rely on for repeatable jitter.
// The hashes take fract of values around 10^4, so one rounding step more or less in an
// intermediate moves a result by up to 0.01, or across a wrap of fract by almost 1: a point
// would move or switch on or off. Their arithmetic is written out term by term and `precise`,
// so that no compiler fuses a multiply with an add or reorders a sum, and every driver puts
// the points where the formula does.
float hash11(float p) {
    precise float q = fract(0.1031 * p);
    q = q * (q + 33.33);
    q = q * (q + q);
    return fract(q);
}
float hash21(vec2 p) {
    precise vec3 q = fract(vec3(p.x, p.y, p.x) * 0.1031);
    q += q.x * (q.y + 33.33) + q.y * (q.z + 33.33) + q.z * (q.x + 33.33);
    precise float h = (q.x + q.y) * q.z;
    return fract(h);
}
vec2 hash22(vec2 p) {
    precise vec3 q = fract(vec3(p.x, p.y, p.x) * vec3(0.1031, 0.1030, 0.0973));
    q += q.x * (q.y + 33.33) + q.y * (q.z + 33.33) + q.z * (q.x + 33.33);
    precise vec2 h = vec2((q.x + q.y) * q.z, (q.x + q.z) * q.y);
    return fract(h);
}
vec3 hash32(vec2 p) {
    precise vec3 q = fract(vec3(p.x, p.y, p.x) * vec3(0.1031, 0.1030, 0.0973));
    q += q.x * (q.y + 33.33) + q.y * (q.x + 33.33) + q.z * (q.z + 33.33);
    precise vec3 h = vec3((q.x + q.y) * q.z, (q.x + q.z) * q.y, (q.y + q.z) * q.x);
    return fract(h);
}

float vnoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = hash21(i);
    float b = hash21(i + vec2(1.0, 0.0));
    float c = hash21(i + vec2(0.0, 1.0));
    float d = hash21(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// 3D simplex noise in its widely published form (permutation polynomial, 7 x 7 gradient grid).
vec3 _m289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 _m289(vec4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 _perm(vec4 x) { return _m289(((x * 34.0) + 1.0) * x); }
vec4 _tis(vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; }

float snoise(vec3 v) {
    const vec2 C = vec2(1.0 / 6.0, 1.0 / 3.0);
    const vec4 D = vec4(0.0, 0.5, 1.0, 2.0);

    vec3 i = floor(v + dot(v, C.yyy));
    vec3 x0 = v - i + dot(i, C.xxx);

    vec3 g = step(x0.yzx, x0.xyz);
    vec3 l = 1.0 - g;
    vec3 i1 = min(g.xyz, l.zxy);
    vec3 i2 = max(g.xyz, l.zxy);
    vec3 x1 = x0 - i1 + C.xxx;
    vec3 x2 = x0 - i2 + C.yyy;
    vec3 x3 = x0 - D.yyy;

    i = _m289(i);
    vec4 p = _perm(_perm(_perm(i.z + vec4(0.0, i1.z, i2.z, 1.0))
                         + i.y + vec4(0.0, i1.y, i2.y, 1.0))
                   + i.x + vec4(0.0, i1.x, i2.x, 1.0));

    float n_ = 0.142857142857;  // 1/7
    vec3 ns = n_ * D.wyz - D.xzx;
    vec4 j = p - 49.0 * floor(p * ns.z * ns.z);
    vec4 x_ = floor(j * ns.z);
    vec4 y_ = floor(j - 7.0 * x_);
    vec4 x = x_ * ns.x + ns.yyyy;
    vec4 y = y_ * ns.x + ns.yyyy;
    vec4 h = 1.0 - abs(x) - abs(y);

    vec4 b0 = vec4(x.xy, y.xy);
    vec4 b1 = vec4(x.zw, y.zw);
    vec4 s0 = floor(b0) * 2.0 + 1.0;
    vec4 s1 = floor(b1) * 2.0 + 1.0;
    vec4 sh = -step(h, vec4(0.0));
    vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
    vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;

    vec3 p0 = vec3(a0.xy, h.x);
    vec3 p1 = vec3(a0.zw, h.y);
    vec3 p2 = vec3(a1.xy, h.z);
    vec3 p3 = vec3(a1.zw, h.w);
    vec4 norm = _tis(vec4(dot(p0, p0), dot(p1, p1), dot(p2, p2), dot(p3, p3)));
    p0 *= norm.x;
    p1 *= norm.y;
    p2 *= norm.z;
    p3 *= norm.w;

    vec4 m = max(0.6 - vec4(dot(x0, x0), dot(x1, x1), dot(x2, x2), dot(x3, x3)), 0.0);
    m = m * m;
    return 42.0 * dot(m * m, vec4(dot(p0, x0), dot(p1, x1), dot(p2, x2), dot(p3, x3)));
}

float fbm2(vec2 p) {
    mat2 r = rot2(0.5);
    float sum = 0.0;
    float amp = 0.5;
    for (int o = 0; o < 5; ++o) {
        sum += amp * vnoise(p);
        p = r * p * 2.03 + 11.7;
        amp *= 0.5;
    }
    return sum / 0.96875;
}

float fbm3(vec3 p) {
    float sum = 0.0;
    float amp = 0.5;
    for (int o = 0; o < 4; ++o) {
        sum += amp * snoise(p);
        p = p * 2.02 + vec3(5.1, 1.7, 9.3);
        amp *= 0.5;
    }
    return 0.5 + 0.5 * sum / 0.9375;
}

// ---- colour and source access
float luma(vec3 c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }
vec4 srcPM(vec2 p) { return texture(inputTexture, fxClampUV(p) * maxUV); }
vec3 srcRGB(vec2 p) { return fxStraight(srcPM(p)); }

// Crisp subject mask at output resolution, decided like the mask field but unblurred.
// "Full Frame" returns before the picture is read: effects call this per grid point.
float maskAt(vec2 p) {
    if (Scope < 0.5) return 1.0;  // "Full Frame"
    vec4 c = srcPM(p);
    if (int(Mask_Source + 0.5) == 1) {  // "Luma Key": a transparent pixel is never subject
        return smoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(fxStraight(c))) * step(0.0001, c.a);
    }
    return c.a;
}

// Per uv unit, central differences over +-1.5 texels; mask channels point into the subject.
vec2 fieldGrad(vec2 p, int ch) {
    vec2 e = 1.5 * fieldTexel;
    vec4 dx = field(p + vec2(e.x, 0.0)) - field(p - vec2(e.x, 0.0));
    vec4 dy = field(p + vec2(0.0, e.y)) - field(p - vec2(0.0, e.y));
    return vec2(dx[ch] / (2.0 * e.x), dy[ch] / (2.0 * e.y));
}

vec3 grad4(float t, vec3 a, vec3 b, vec3 c, vec3 d) {
    float s = clamp(t, 0.0, 1.0) * 3.0;
    if (s < 1.0) return mix(a, b, s);
    if (s < 2.0) return mix(b, c, s - 1.0);
    return mix(c, d, s - 2.0);
}

vec3 hex(int h) { return vec3((h >> 16) & 255, (h >> 8) & 255, h & 255) / 255.0; }

// ---- compositing
vec4 outPM(vec3 c, float a) {
    float k = clamp(a, 0.0, 1.0);
    return vec4(clamp(c, 0.0, 1.0) * k, k);
}

// Transparent black in place of a colour with a NaN or infinite component. Non-finite
// values are found from their exponent bits, which no compiler may fold away (an x != x
// test can be optimised out).
vec4 fxFinite(vec4 c) {
    uvec4 expo = floatBitsToUint(c) & uvec4(0x7F800000u);
    return any(equal(expo, uvec4(0x7F800000u))) ? vec4(0.0) : c;
}

// Last guard before output.
vec4 safePM(vec4 c) {
    c = clamp(fxFinite(c), 0.0, 1.0);
    return vec4(min(c.rgb, vec3(c.a)), c.a);
}

vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }

// Premultiplied overlay onto a straight colour with coverage.
void hudOver(inout vec3 col, inout float alpha, vec4 hud) {
    float na = hud.a + alpha * (1.0 - hud.a);
    if (na > 0.0001) col = (hud.rgb + col * alpha * (1.0 - hud.a)) / na;
    alpha = na;
}

// ---- physics in P space
vec2 bodyVelP(vec2 p) {
    vec2 v = bodyVel(p) * 1.6;
    return vec2(v.x * ASPECT(), v.y);
}
vec2 inertiaP(vec2 p) {
    vec2 d = inertiaD(p);
    return vec2(d.x * ASPECT(), d.y) * Inertia;
}
