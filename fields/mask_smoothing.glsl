#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;  // blend rate for small changes, per frame
uniform float warm;  // 0 while the history is not yet trustworthy

// Keying noise flickers by small amounts; real edges move by large ones. Small changes are
// blended in at the rate amin, changes of 0.35 or more are taken at once.
void main()
{
    vec4 c = texture(curTex, uv);
    if (warm <= 0.5) {
        fragColor = c;
        return;
    }
    vec4 p = texture(prevTex, uv);
    vec4 a = clamp(amin + smoothstep(0.06, 0.35, abs(c - p)), 0.0, 1.0);
    fragColor = mix(p, c, a);
}
