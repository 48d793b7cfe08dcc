#version 410 core
out vec4 fragColor;

uniform sampler2D motionLumaTex;  // this frame's luma, four field texels per texel (mask.glsl)
uniform sampler2D prevTex;        // last frame's motion field
uniform float sens;
uniform float decay;  // trail factor for this frame's step
uniform float warm;

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(prevTex, 0) - ivec2(1);
    float lc = texelFetch(motionLumaTex, ivec2(here.x >> 2, here.y), 0)[here.x & 3];

    vec4 p = texelFetch(prevTex, here, 0);
    float thr = mix(0.14, 0.012, sens);
    float raw = smoothstep(thr, 2.5 * thr + 0.02, abs(lc - p.b)) * warm;

    // The trail spreads to its neighbours while it fades, so it blurs out instead of sticking.
    float nb = 0.25 * (texelFetch(prevTex, clamp(here + ivec2(1, 0), ivec2(0), last), 0).r
                     + texelFetch(prevTex, clamp(here - ivec2(1, 0), ivec2(0), last), 0).r
                     + texelFetch(prevTex, clamp(here + ivec2(0, 1), ivec2(0), last), 0).r
                     + texelFetch(prevTex, clamp(here - ivec2(0, 1), ivec2(0), last), 0).r);
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);
    fragColor = vec4(hist, raw, lc, 1.0);
}
