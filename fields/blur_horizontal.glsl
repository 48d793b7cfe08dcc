#version 410 core
// Horizontal half of two separable Gaussians of the mask coverage: a small one (9 taps,
// sigma 2 texels) and a large one (15 taps every third texel, sigma 12 texels). Inputs and
// outputs hold four field texels side by side per texel (see mask.glsl); reads beyond the
// field repeat its edge texel.
layout(location = 0) out vec4 smallOut;
layout(location = 1) out vec4 largeOut;

uniform sampler2D coverageTex;

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    int lastPacked = textureSize(coverageTex, 0).x - 1;
    int firstX = 4 * here.x;
    int lastX = 4 * lastPacked + 3;
    // Field texels firstX - 24 .. firstX + 27: every tap of the four outputs.
    float r[52];
    for (int k = 0; k < 13; ++k) {
        vec4 v = texelFetch(coverageTex, ivec2(clamp(here.x - 6 + k, 0, lastPacked), here.y), 0);
        r[4 * k] = v.x;
        r[4 * k + 1] = v.y;
        r[4 * k + 2] = v.z;
        r[4 * k + 3] = v.w;
    }
    float leftEdge = texelFetch(coverageTex, ivec2(0, here.y), 0).x;
    float rightEdge = texelFetch(coverageTex, ivec2(lastPacked, here.y), 0).w;

    for (int m = 0; m < 4; ++m) {
        float small = 0.0;
        float smallWeight = 0.0;
        for (int i = -4; i <= 4; ++i) {
            int x = firstX + m + i;
            float t = x < 0 ? leftEdge : x > lastX ? rightEdge : r[m + i + 24];
            float w = exp(-float(i * i) / 8.0);
            small += w * t;
            smallWeight += w;
        }
        float large = 0.0;
        float largeWeight = 0.0;
        for (int j = -7; j <= 7; ++j) {
            int x = firstX + m + 3 * j;
            float t = x < 0 ? leftEdge : x > lastX ? rightEdge : r[m + 3 * j + 24];
            float w = exp(-float(j * j) / 32.0);
            large += w * t;
            largeWeight += w;
        }
        smallOut[m] = small / smallWeight;
        largeOut[m] = large / largeWeight;
    }
}
