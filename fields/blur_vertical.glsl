#version 410 core
// Vertical half of the two Gaussians (see blur_horizontal.glsl), on the horizontal half's
// results; four field texels side by side per texel. Reads beyond the field repeat its edge.
layout(location = 0) out vec4 smallOut;
layout(location = 1) out vec4 largeOut;

uniform sampler2D smallTex;  // horizontal half of the small blur
uniform sampler2D largeTex;  // horizontal half of the large blur

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    int lastY = textureSize(smallTex, 0).y - 1;

    vec4 small = vec4(0.0);
    float smallWeight = 0.0;
    for (int i = -4; i <= 4; ++i) {
        float w = exp(-float(i * i) / 8.0);
        small += w * texelFetch(smallTex, ivec2(here.x, clamp(here.y + i, 0, lastY)), 0);
        smallWeight += w;
    }
    vec4 large = vec4(0.0);
    float largeWeight = 0.0;
    for (int j = -7; j <= 7; ++j) {
        float w = exp(-float(j * j) / 32.0);
        large += w * texelFetch(largeTex, ivec2(here.x, clamp(here.y + 3 * j, 0, lastY)), 0);
        largeWeight += w;
    }
    smallOut = small / smallWeight;
    largeOut = large / largeWeight;
}
