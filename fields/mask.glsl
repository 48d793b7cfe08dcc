#version 410 core
in vec2 uv;
// Four field texels side by side per fragment: texel (X, y) of each output holds field texels
// 4X to 4X + 3 of row y in its four channels, so the blurs read four texels per fetch.
layout(location = 0) out vec4 coverageOut;    // subject coverage
layout(location = 1) out vec4 lumaOut;        // luma of the straight colour, times alpha
layout(location = 2) out vec4 motionLumaOut;  // luma of the premultiplied colour, for the motion pass

uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;  // 0 input alpha, 1 luma key, 2 whole frame
uniform float lumaKey;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

// Each field texel covers several input pixels: four sub-samples keep thin keyed edges.
// Returns coverage, luma and the premultiplied colour's luma of the field texel at `at`.
vec3 maskTexel(vec2 at, int mode)
{
    vec2 o = fieldTexel * 0.25;
    float coverage = 0.0;
    float luma = 0.0;
    float motionLuma = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec2 offset = vec2((k == 0 || k == 2) ? -o.x : o.x, k < 2 ? -o.y : o.y);
        vec4 c = texture(inputTexture, clamp(at + offset, 0.0, 1.0) * maxUV);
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
        motionLuma += dot(c.rgb, kLuma);
    }
    return vec3(coverage, luma, motionLuma) * 0.25;
}

void main()
{
    int mode = int(maskMode + 0.5);
    float firstX = floor(gl_FragCoord.x) * 4.0;
    for (int m = 0; m < 4; ++m) {
        vec3 t = maskTexel(vec2((firstX + float(m) + 0.5) * fieldTexel.x, uv.y), mode);
        coverageOut[m] = t.x;
        lumaOut[m] = t.y;
        motionLumaOut[m] = t.z;
    }
}
