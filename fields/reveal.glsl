#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D curTex;   // this frame's stabilised input
uniform sampler2D prevTex;  // last frame's stabilised input
uniform sampler2D histTex;  // last reveal field
uniform vec2 texel;
uniform float thr;
uniform float decay;  // trail factor for this frame's step
uniform float warm;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

float changed(vec2 p)
{
    vec4 a = texture(curTex, p);
    vec4 b = texture(prevTex, p);
    float d = max(abs(dot(a.rgb, kLuma) - dot(b.rgb, kLuma)), 0.8 * abs(a.a - b.a));
    return d >= thr ? 1.0 : 0.0;
}

void main()
{
    float n = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            n += changed(uv + vec2(float(i), float(j)) * texel);
        }
    }
    // Isolated changes are noise; five or more changed neighbours are movement.
    float raw = smoothstep(2.5, 5.0, n) * warm;

    float hb = 0.5 * texture(histTex, uv).r
             + 0.125 * (texture(histTex, uv + vec2(2.0 * texel.x, 0.0)).r
                      + texture(histTex, uv - vec2(2.0 * texel.x, 0.0)).r
                      + texture(histTex, uv + vec2(0.0, 2.0 * texel.y)).r
                      + texture(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
    float h = max(raw, hb * decay);
    fragColor = vec4(h, raw, 0.0, 1.0);
}
