#version 410 core
out vec4 fragColor;

// This frame's mask, four field texels side by side per texel (see mask.glsl).
uniform sampler2D coverageTex;
uniform sampler2D smallTex;
uniform sampler2D largeTex;
uniform sampler2D lumaTex;
uniform sampler2D prevTex;  // last smoothed mask
uniform float amin;  // blend rate for small changes, per frame
uniform float warm;  // 0 while the history is not yet trustworthy

// Keying noise flickers by small amounts; real edges move by large ones. Small changes are
// blended in at the rate amin, changes of 0.35 or more are taken at once.
void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    ivec2 four = ivec2(here.x >> 2, here.y);
    int m = here.x & 3;
    vec4 c = vec4(texelFetch(coverageTex, four, 0)[m], texelFetch(smallTex, four, 0)[m],
                  texelFetch(largeTex, four, 0)[m], texelFetch(lumaTex, four, 0)[m]);
    if (warm <= 0.5) {
        fragColor = c;
        return;
    }
    vec4 p = texelFetch(prevTex, here, 0);
    vec4 a = clamp(amin + smoothstep(0.06, 0.35, abs(c - p)), 0.0, 1.0);
    fragColor = mix(p, c, a);
}
