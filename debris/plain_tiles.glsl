#version 410 core
// Under the composite's busy tiles, and alone on the tiles no piece and no shadow reaches:
// the effect's picture exactly as the composite leaves it where nothing is added.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;

void main()
{
    vec4 f = texture(fxTex, uv);
    float a = clamp(f.a, 0.0, 1.0);
    fragColor = vec4(clamp(f.rgb, vec3(0.0), vec3(a)), a);
}
