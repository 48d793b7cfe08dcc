#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;  // the host's input, premultiplied
uniform sampler2D prevTex;       // last stabilised frame
uniform float amin;  // blend rate for small alpha changes, per frame
uniform float warm;

// Both textures cover the input's whole allocated area, so uv needs no maxUV here.
void main()
{
    vec4 c = texture(inputTexture, uv);
    vec4 p = texture(prevTex, uv);
    float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
    float a = warm > 0.5 ? mix(p.a, c.a, k) : c.a;
    // A pixel that is nearly transparent now keeps the colour it had while it fades out.
    vec3 rgb = c.a > 0.02 ? c.rgb / c.a : (p.a > 0.001 ? p.rgb / p.a : vec3(0.0));
    fragColor = vec4(rgb * a, a);
}
