#version 410 core
// The pieces each screen tile of the composite must visit, one texel per tile: a bit per
// piece (bit idx % 32 of channel idx / 32). A tile lists every piece the composite would not
// skip at some pixel of it: a live piece whose reach circle meets the tile, and, in tiles
// reaching into the bottom 8 %, a live piece whose contact shadow can darken the tile by more
// than a rounding. Both tests take the tile's nearest point, so they hold at every pixel.
out uvec4 fragList;

uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform vec2 viewSize;   // the composite's viewport, pixels
uniform float tileSize;  // pixels
uniform float aspect;
uniform float lastDt;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;

const float DCAM = 2.0;
// A shadow term 0.5 * exp(-q) with q above 17 (below 2e-8) moves no 8-bit level.
const float SHADOW_CUT = 17.0;

void main()
{
    vec2 tile = floor(gl_FragCoord.xy);
    // The tile's extent in the composite's frame-height units, P = (uv.x * aspect, uv.y).
    vec2 lo = tile * tileSize / viewSize;
    vec2 hi = min((tile + 1.0) * tileSize, viewSize) / viewSize;
    vec2 Plo = vec2(lo.x * aspect, lo.y);
    vec2 Phi = vec2(hi.x * aspect, hi.y);
    vec2 C = vec2(0.5 * aspect, 0.5);
    // The shadow's vertical term (P.y - 0.03) * 5 at the point of the tile's share of the
    // bottom 8 % nearest the floor line.
    bool inBand = lo.y < 0.08;
    float spy = (clamp(0.03, lo.y, min(hi.y, 0.08)) - 0.03) * 5.0;

    uvec4 list = uvec4(0u);
    for (int idx = 0; idx < 96; ++idx) {
        vec4 S0 = texelFetch(s0Tex, ivec2(idx, 0), 0);
        float life = texelFetch(s1Tex, ivec2(idx, 0), 0).x;
        float size = texelFetch(s2Tex, ivec2(idx, 0), 0).x;
        float z = texelFetch(s3Tex, ivec2(idx, 0), 0).x;
        // Projection and reach as the composite works them out.
        float persp = DCAM / max(DCAM + z, 0.35);
        vec2 cp = C + (vec2(S0.x * aspect, S0.y) - C) * persp;
        vec2 vP = vec2(S0.z * aspect, S0.w) * persp;
        float spd = length(vP);
        float sz0 = size * persp;
        float ext = sz0 * (1.0 + mStretch * spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2
                  + spd * lastDt * 1.5;
        // From the centre to the tile's nearest point.
        vec2 d = max(max(Plo - cp, cp - Phi), vec2(0.0));
        // Written as the negation of the composite's skip tests, with a margin for rounding.
        bool reaches = !(life <= 0.0) && !(dot(d, d) > ext * ext * 1.0001);
        float hgt = S0.y - 0.03;
        float q = (d.x * d.x + spy * spy) / max(2.0 * sz0 * sz0, 0.000001) + 12.0 * max(hgt, 0.0);
        bool shades = inBand && life >= 0.001 && hgt < 0.2 && q < SHADOW_CUT;
        if (reaches || shades) list[idx / 32] |= 1u << uint(idx % 32);
    }
    fragList = list;
}
