#version 410 core
// The pieces each screen tile of the composite must visit, one texel per tile: a bit per
// piece (bit idx % 32 of channel idx / 32). A tile lists every piece the composite would not
// skip at some pixel of it: a piece drawn this frame whose reach circle and the capsule in
// which it can show both meet the tile, and, in tiles reaching into the floor-shadow band, a
// live piece whose contact shadow can darken the tile by more than a rounding. The tests take
// the tile's nearest point, so they hold at every pixel; the piece values are the piece
// pass's table (debris/piece_table.glsl, before this text with the debris definitions), which
// the composite reads too.
out uvec4 fragList;

uniform vec2 viewSize;       // the composite's viewport, pixels
uniform float tileSize;      // pixels
uniform float aspect;

// A shadow term 0.5 * exp(-q) with q above 17 (below 2e-8) moves no 8-bit level.
const float SHADOW_CUT = 17.0;

// Squared distance from p to the box lo .. hi.
float boxDist2(vec2 p, vec2 lo, vec2 hi)
{
    vec2 d = max(max(lo - p, p - hi), vec2(0.0));
    return dot(d, d);
}

// Squared distance from p to the segment a .. a + ab, as the composite measures it.
float segmentDist2(vec2 p, vec2 a, vec2 ab)
{
    vec2 da = p - a;
    vec2 ds = da - ab * clamp(dot(da, ab) / max(dot(ab, ab), 1e-30), 0.0, 1.0);
    return dot(ds, ds);
}

// Squared distance between the segment a .. a + ab and the box lo .. hi: 0 when the segment
// enters the box; else, both being convex, an end of the segment against the box or a corner
// of the box against the segment.
float segmentBoxDist2(vec2 a, vec2 ab, vec2 lo, vec2 hi)
{
    vec2 b = a + ab;
    // The segment's share of each slab, as a range of its parameter.
    vec2 inv = 1.0 / ab;
    vec2 t0 = (lo - a) * inv;
    vec2 t1 = (hi - a) * inv;
    vec2 tIn = min(t0, t1);
    vec2 tOut = max(t0, t1);
    // Along an axis the segment does not move, all of it is in the slab or none.
    bvec2 still = equal(ab, vec2(0.0));
    bvec2 inSlab = bvec2(a.x >= lo.x && a.x <= hi.x, a.y >= lo.y && a.y <= hi.y);
    tIn = vec2(still.x ? (inSlab.x ? 0.0 : 2.0) : tIn.x, still.y ? (inSlab.y ? 0.0 : 2.0) : tIn.y);
    tOut = vec2(still.x ? 1.0 : tOut.x, still.y ? 1.0 : tOut.y);
    if (max(max(tIn.x, tIn.y), 0.0) <= min(min(tOut.x, tOut.y), 1.0)) return 0.0;
    float d = min(boxDist2(a, lo, hi), boxDist2(b, lo, hi));
    d = min(d, segmentDist2(lo, a, ab));
    d = min(d, segmentDist2(hi, a, ab));
    d = min(d, segmentDist2(vec2(lo.x, hi.y), a, ab));
    d = min(d, segmentDist2(vec2(hi.x, lo.y), a, ab));
    return d;
}

void main()
{
    vec2 tile = floor(gl_FragCoord.xy);
    // The tile's extent in the composite's frame-height units, P = (uv.x * aspect, uv.y).
    vec2 lo = tile * tileSize / viewSize;
    vec2 hi = min((tile + 1.0) * tileSize, viewSize) / viewSize;
    vec2 Plo = vec2(lo.x * aspect, lo.y);
    vec2 Phi = vec2(hi.x * aspect, hi.y);
    // The shadow's vertical term (P.y - FLOOR_LINE) * SHADOW_SQUEEZE at the point of the
    // tile's share of the shadow band nearest the floor line.
    bool inBand = lo.y < SHADOW_BAND;
    float spy = (clamp(FLOOR_LINE, lo.y, min(hi.y, SHADOW_BAND)) - FLOOR_LINE) * SHADOW_SQUEEZE;

    uvec4 list = uvec4(0u);
    for (int idx = 0; idx < DEBRIS_PIECES; ++idx) {
        Piece p = pieceAt(idx);
        // From the centre to the tile's nearest point.
        vec2 d = max(max(Plo - p.cp, p.cp - Phi), vec2(0.0));
        // Written as the negation of the composite's skip tests, with a margin for rounding;
        // a piece not drawn this frame has a negative squared reach, which nothing is within.
        bool reaches = !(dot(d, d) > p.reach2 * 1.0001);
        float showR = sqrt(max(p.showR2, 0.0));
        bool shows = !(sqrt(segmentBoxDist2(p.showA, p.showAB, Plo, Phi)) > showR * 1.0001 + 1e-6);
        float hgt = p.posY - FLOOR_LINE;
        float q = (d.x * d.x + spy * spy) / max(2.0 * p.sz0 * p.sz0, 0.000001) + SHADOW_FALLOFF * max(hgt, 0.0);
        bool shades = inBand && p.S1.x >= 0.001 && hgt < SHADOW_HEIGHT && q < SHADOW_CUT;
        if ((reaches && shows) || shades) list[idx / 32] |= 1u << uint(idx % 32);
    }
    fragList = list;
}
