#version 410 core
// One quad per screen tile of the composite's viewport: with `busyOnly` 1 only for the tiles
// whose lists (debris/bins.glsl) name a piece, with 0 for every tile. The tiles not drawn
// collapse outside the view.
uniform usampler2D tileTex;
uniform ivec2 tileCount;  // tiles across and up
uniform vec2 viewSize;    // pixels
uniform float tileSize;   // pixels
uniform int busyOnly;
out vec2 uv;

const ivec2 CORNERS[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));

void main()
{
    int t = gl_VertexID / 6;
    ivec2 tile = ivec2(t % tileCount.x, t / tileCount.x);
    bool drawn = busyOnly == 0 || any(notEqual(texelFetch(tileTex, tile, 0).xyz, uvec3(0u)));
    vec2 px = min(vec2(tile + CORNERS[gl_VertexID % 6]) * tileSize, viewSize);
    uv = px / viewSize;
    gl_Position = drawn ? vec4(uv * 2.0 - 1.0, 0.0, 1.0) : vec4(-2.0, -2.0, 0.0, 1.0);
}
