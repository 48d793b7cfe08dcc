#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;
uniform sampler2D prevTex;  // last frame's motion field
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;  // trail factor for this frame's step
uniform float warm;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

void main()
{
    vec2 o = fieldTexel * 0.25;
    float lc = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec2 offset = vec2((k == 0 || k == 2) ? -o.x : o.x, k < 2 ? -o.y : o.y);
        lc += dot(texture(inputTexture, clamp(uv + offset, 0.0, 1.0) * maxUV).rgb, kLuma);
    }
    lc *= 0.25;

    vec4 p = texture(prevTex, uv);
    float thr = mix(0.14, 0.012, sens);
    float raw = smoothstep(thr, 2.5 * thr + 0.02, abs(lc - p.b)) * warm;

    // The trail spreads to its neighbours while it fades, so it blurs out instead of sticking.
    float nb = 0.25 * (texture(prevTex, uv + vec2(fieldTexel.x, 0.0)).r
                     + texture(prevTex, uv - vec2(fieldTexel.x, 0.0)).r
                     + texture(prevTex, uv + vec2(0.0, fieldTexel.y)).r
                     + texture(prevTex, uv - vec2(0.0, fieldTexel.y)).r);
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);
    fragColor = vec4(hist, raw, lc, 1.0);
}
