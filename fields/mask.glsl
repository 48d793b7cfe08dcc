#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;  // 0 input alpha, 1 luma key, 2 whole frame
uniform float lumaKey;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

// Each field texel covers several input pixels: four sub-samples keep thin keyed edges.
void main()
{
    vec2 o = fieldTexel * 0.25;
    int mode = int(maskMode + 0.5);
    float coverage = 0.0;
    float luma = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec2 offset = vec2((k == 0 || k == 2) ? -o.x : o.x, k < 2 ? -o.y : o.y);
        vec4 c = texture(inputTexture, clamp(uv + offset, 0.0, 1.0) * maxUV);
        vec3 s = c.a > 0.0001 ? c.rgb / c.a : vec3(0.0);
        float y = dot(s, kLuma);
        float mm = 1.0;
        if (mode == 0) {
            mm = c.a;
        } else if (mode == 1) {
            // Transparent pixels carry no colour worth keying, whatever their rgb says.
            mm = c.a >= 0.0001 ? smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) : 0.0;
        }
        coverage += mm;
        luma += y * c.a;
    }
    fragColor = vec4(coverage * 0.25, 0.0, 0.0, luma * 0.25);
}
