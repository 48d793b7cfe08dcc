
// ================================================================ image-effect shared set
// Shared by the IMAG effects of the family. Nodeweave's main uses SETUP, hsv2rgb and finish;
// the rest is the category's common vocabulary and compiles away when unused.

// Opens main: picture coordinate, P space, one pixel in uv, the source (premultiplied and
// straight) and its luma. One line: GLSL 4.10 has no line continuation.
#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP(uv); vec2 tx = 1.0 / resolution; vec4 s4 = srcPM(uv); float a = s4.a; vec3 s = a > 0.0001 ? s4.rgb / a : vec3(0.0); float L = luma(s);

vec3 S(vec2 p) { return srcRGB(p); }

float LU(vec2 p) { return luma(srcRGB(p)); }

// A counter that steps r times per second.
float tick(float r) { return floor(time * r); }

// Per-pixel film grain that changes every frame.
float grain(float amt)
{
    return (hash21(gl_FragCoord.xy + fract(13.7 * time) * 97.0) - 0.5) * amt;
}

// Branch-free RGB to HSV; the 1e-10 keeps grey and black finite.
vec3 rgb2hsv(vec3 c)
{
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.b, c.g, K.w, K.z), vec4(c.g, c.b, K.x, K.y), step(c.b, c.g));
    vec4 q = mix(vec4(p.x, p.y, p.w, c.r), vec4(c.r, p.y, p.z, p.x), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 hsv2rgb(vec3 c)
{
    vec3 p = abs(fract(c.x + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

vec3 hueRGB(float h, float sat) { return hsv2rgb(vec3(fract(h), sat, 1.0)); }

float contrastF(float v, float c) { return clamp((v - 0.5) * (1.0 + 2.0 * c) + 0.5, 0.0, 1.0); }

// Sobel magnitude of the source luma, taps r pixels apart.
float edgeMag(vec2 uv, float r)
{
    vec2 o = r / resolution;
    float tl = LU(uv + vec2(-o.x, o.y));
    float tc = LU(uv + vec2(0.0, o.y));
    float tr = LU(uv + vec2(o.x, o.y));
    float ml = LU(uv + vec2(-o.x, 0.0));
    float mr = LU(uv + vec2(o.x, 0.0));
    float bl = LU(uv + vec2(-o.x, -o.y));
    float bc = LU(uv + vec2(0.0, -o.y));
    float br = LU(uv + vec2(o.x, -o.y));
    float gx = (tr + 2.0 * mr + br) - (tl + 2.0 * ml + bl);
    float gy = (tl + 2.0 * tc + tr) - (bl + 2.0 * bc + br);
    return length(vec2(gx, gy));
}

// Ring blur: the centre plus two rings of eight taps, at r and r/2 pixels.
vec3 blurR(vec2 uv, float r)
{
    vec2 o = r / resolution;
    vec3 acc = S(uv) * 2.0;
    for (int i = 0; i < 8; i++) {
        float ang = 0.785398 * float(i) + 0.39;
        vec2 d = vec2(cos(ang), sin(ang)) * o;
        acc += S(uv + d);
        acc += S(uv + d * 0.5) * 1.5;
    }
    return acc / 22.0;
}

// Cellular distances: (nearest, second nearest) feature point of the 3x3 cells around q.
vec2 vor(vec2 q)
{
    vec2 base = floor(q);
    float d1 = 9.0;
    float d2 = 9.0;
    for (int y = -1; y <= 1; y++) {
        for (int x = -1; x <= 1; x++) {
            vec2 id = base + vec2(float(x), float(y));
            float d = length(q - (id + hash22(id)));
            if (d < d1) {
                d2 = d1;
                d1 = d;
            } else if (d < d2) {
                d2 = d;
            }
        }
    }
    return vec2(d1, d2);
}

// Last step of every IMAG effect: relief light, blend with the untouched source by Mix,
// and hand back a guarded premultiplied colour. FX_VOLUME_3D is 0 in the framework's lean
// program, drawn only while Volume_3D is at most 0.001, where vol3D gives back its colour.
vec4 finish(vec3 col, float alpha, vec2 uv)
{
    vec4 o = srcPM(uv);
    vec3 orig = o.a > 0.0001 ? o.rgb / o.a : vec3(0.0);
#if FX_VOLUME_3D
    vec3 lit = vol3D(clamp(col, 0.0, 1.0), uv, Volume_3D);
#else
    vec3 lit = clamp(col, 0.0, 1.0);
#endif
    vec3 c = mix(orig, clamp(lit, 0.0, 1.0), Mix);
    float aa = mix(o.a, clamp(alpha, 0.0, 1.0), Mix);
    return safePM(vec4(c * aa, aa));
}

// ================================================================ Nodeweave

// Distance from p to the segment a-b.
float segD(vec2 p, vec2 a, vec2 b)
{
    vec2 pa = p - a;
    vec2 ba = b - a;
    float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-8), 0.0, 1.0);
    return length(pa - ba * h);
}

// Jittered point of cell id in P space, with its slow wobble: the x swing follows the row,
// the y swing the column.
vec2 ptPos(vec2 id, float cs)
{
    vec2 wobble = 0.1 * vec2(sin(0.7 * time + id.y), cos(0.6 * time + id.x));
    return (id + 0.5 + (hash22(1.3 * id) - 0.5) * 0.8 + wobble) * cs;
}

float ptOn(vec2 id, float cs)
{
    return step(0.5, maskAt(toUV(ptPos(id, cs)))) * step(hash21(2.1 * id), Density);
}

// Where the table puts an inactive point: so far from every pixel that its dot, and every
// link from or to it, come out exactly 0, as an inactive point's do where they are skipped.
const vec2 kOffPoint = vec2(-1.0e4);

// The table's position of the point of cell id: ptPos when the point is active, else kOffPoint.
vec2 nwTablePoint(vec2 id, float cs)
{
    return ptOn(id, cs) > 0.5 ? ptPos(id, cs) : kOffPoint;
}

// The point table's entry for cell id: the table positions of the cell's point and of the
// next cell's along x, so that one read brings two of the 16 points a pixel needs. Worked out
// once per cell and frame, before the main pass.
vec4 fxPoint(vec2 id)
{
    float cs = Cell / 1080.0;
    return vec4(nwTablePoint(id, cs), nwTablePoint(id + vec2(1.0, 0.0), cs));
}

// Strength of the link from p to p2 at P: nothing when p2 is farther than maxLen (an
// inactive point always is), else a line fading out by lineOut from its centre, weaker the
// longer it is. Written without branches, and with the reciprocals 0.5 / maxLen and
// 1 / lineOut worked out once per pixel: every pixel evaluates all 27 links, so their
// divisions are what they cost.
float nwLink(vec2 P, vec2 p, vec2 p2, float maxLen, float halfPerLen, float perLineOut)
{
    float L2 = length(p2 - p);
    float w = L2 <= maxLen ? 1.0 - L2 * halfPerLen : 0.0;
    float t = clamp(segD(P, p, p2) * perLineOut, 0.0, 1.0);
    return (1.0 - t * t * (3.0 - 2.0 * t)) * w;
}

// Table entry j of the ring: its dot, then its links towards +x (j + 1), +y (j + 4) and the
// rising diagonal (j + 5). An inactive point's dot and links come out 0.
void nwNode(vec2 P, vec2 pp[16], int j, float dotIn, float dotOut, float maxLen, float halfPerLen,
            float perLineOut, inout float dt, inout float ln)
{
    vec2 p = pp[j];
    dt = max(dt, 1.0 - smoothstep(dotIn, dotOut, length(P - p)));
    ln = max(ln, nwLink(P, p, pp[j + 1], maxLen, halfPerLen, perLineOut));
    ln = max(ln, nwLink(P, p, pp[j + 4], maxLen, halfPerLen, perLineOut));
    ln = max(ln, nwLink(P, p, pp[j + 5], maxLen, halfPerLen, perLineOut));
}

void main()
{
    SETUP
    float px = PX();
    float cs = Cell / 1080.0;
    vec3 lc = hsv2rgb(vec3(Hue, 0.75, 0.85));
    float m = maskAt(uv);
    bool white = int(Mode + 0.5) == 1;

    vec3 base = white ? vec3(0.97) : s * 0.6;
    vec3 col = mix(base, mix(base, lc, 0.5), m * Fill);

    float ln = 0.0;
    float dt = 0.0;
    vec2 id0 = floor(P / cs);

    // Every point of the 4x4 cells from id0 - 1 to id0 + 2, two per read of the point table:
    // the 3x3 ring of dots and the +x, +y and diagonal links of each ring point all come from
    // these.
    vec2 pp[16];
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c += 2) {
            vec4 t = fxPointAt(id0 + vec2(float(c - 1), float(r - 1)));
            pp[r * 4 + c] = t.xy;
            pp[r * 4 + c + 1] = t.zw;
        }
    }

    float dotIn = 1.2 * px;
    float dotOut = 2.2 * px;
    float perLineOut = 1.0 / (0.9 * px);
    float maxLen = Link * cs;
    float halfPerLen = 0.5 / maxLen;
    // The 3x3 ring of points around the pixel's cell, oy outer, ox inner. Written out with
    // constant indices so that the table stays in registers.
    nwNode(P, pp, 0, dotIn, dotOut, maxLen, halfPerLen, perLineOut, dt, ln);
    nwNode(P, pp, 1, dotIn, dotOut, maxLen, halfPerLen, perLineOut, dt, ln);
    nwNode(P, pp, 2, dotIn, dotOut, maxLen, halfPerLen, perLineOut, dt, ln);
    nwNode(P, pp, 4, dotIn, dotOut, maxLen, halfPerLen, perLineOut, dt, ln);
    nwNode(P, pp, 5, dotIn, dotOut, maxLen, halfPerLen, perLineOut, dt, ln);
    nwNode(P, pp, 6, dotIn, dotOut, maxLen, halfPerLen, perLineOut, dt, ln);
    nwNode(P, pp, 8, dotIn, dotOut, maxLen, halfPerLen, perLineOut, dt, ln);
    nwNode(P, pp, 9, dotIn, dotOut, maxLen, halfPerLen, perLineOut, dt, ln);
    nwNode(P, pp, 10, dotIn, dotOut, maxLen, halfPerLen, perLineOut, dt, ln);

    col = mix(col, 0.8 * lc, ln);
    col = mix(col, 0.6 * lc, dt);
    float coverage = white ? 1.0 : max(a, max(ln, dt));
    fragColor = finish(col, coverage, uv);
}
