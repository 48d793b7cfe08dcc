#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D src;
uniform vec2 dir;         // one field texel along the blur axis
uniform float passIndex;  // 0 horizontal (reads r), 1 vertical (reads g and b)

// One axis of two separable Gaussians: a small one (9 taps, sigma 2 texels) into g and a
// large one (15 taps every third texel, sigma 12 texels) into b; r and a pass through.
void main()
{
    bool horizontal = passIndex < 0.5;
    vec4 pickSmall = horizontal ? vec4(1.0, 0.0, 0.0, 0.0) : vec4(0.0, 1.0, 0.0, 0.0);
    vec4 pickLarge = horizontal ? vec4(1.0, 0.0, 0.0, 0.0) : vec4(0.0, 0.0, 1.0, 0.0);
    vec4 c = texture(src, uv);

    float small = 0.0;
    float smallWeight = 0.0;
    // The large kernel's taps -1, 0, 1 sit at offsets -3, 0, 3: reuse those reads.
    vec4 tapMinus3 = c;
    vec4 tapPlus3 = c;
    for (int i = -4; i <= 4; ++i) {
        vec4 t = (i == 0) ? c : texture(src, uv + dir * float(i));
        if (i == -3) tapMinus3 = t;
        if (i == 3) tapPlus3 = t;
        float w = exp(-float(i * i) / 8.0);
        small += w * dot(t, pickSmall);
        smallWeight += w;
    }

    float large = 0.0;
    float largeWeight = 0.0;
    for (int j = -7; j <= 7; ++j) {
        vec4 t = (j == 0) ? c
               : (j == -1) ? tapMinus3
               : (j == 1) ? tapPlus3
               : texture(src, uv + dir * float(3 * j));
        float w = exp(-float(j * j) / 32.0);
        large += w * dot(t, pickLarge);
        largeWeight += w;
    }

    fragColor = vec4(c.r, small / smallWeight, large / largeWeight, c.a);
}
