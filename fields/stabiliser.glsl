#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;  // the host's input, premultiplied
uniform sampler2D prevTex;       // last stabilised frame
uniform float amin;  // blend rate for small alpha changes, per frame
uniform float warm;

// Both textures cover the input's whole allocated area, so uv needs no maxUV here. The last
// frame has this target's size: each pixel reads its own texel. So does the input, in the
// version built with INPUT_SAME_SIZE for a target as big as the input's allocation, the usual
// case; the other version filters it.
void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
#ifdef INPUT_SAME_SIZE
    vec4 c = texelFetch(inputTexture, here, 0);
#else
    vec4 c = texture(inputTexture, uv);
#endif
    vec4 p = texelFetch(prevTex, here, 0);
    float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
    float a = warm > 0.5 ? mix(p.a, c.a, k) : c.a;
    // A pixel that is nearly transparent now keeps the colour it had while it fades out.
    vec3 rgb = c.a > 0.02 ? c.rgb / c.a : (p.a > 0.001 ? p.rgb / p.a : vec3(0.0));
    fragColor = vec4(rgb * a, a);
}
