#version 410 core
// The piece atlas: ATLAS_COLUMNS x ATLAS_ROWS tiles (the debris definitions come before this
// text), piece i in column i mod ATLAS_COLUMNS, row i div ATLAS_COLUMNS. A piece born this
// frame gets a snapshot of the effect's picture around its birth point; every other tile is
// carried over, so a piece keeps its picture for its whole life.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D prevAtlas;
uniform sampler2D s0Tex;  // state just computed
uniform sampler2D s2Tex;
uniform float aspect;

void main()
{
    const vec2 grid = vec2(ATLAS_COLUMNS, ATLAS_ROWS);
    ivec2 t = clamp(ivec2(floor(uv * grid)), ivec2(0), ivec2(ATLAS_COLUMNS - 1, ATLAS_ROWS - 1));
    int piece = ATLAS_COLUMNS * t.y + t.x;
    vec4 S2 = texelFetch(s2Tex, ivec2(piece, 0), 0);
    if (S2.z < 0.5) {
        fragColor = texelFetch(prevAtlas, ivec2(gl_FragCoord.xy), 0);
        return;
    }
    vec2 loc = fract(uv * grid) * 2.0 - 1.0;
    vec2 c = texelFetch(s0Tex, ivec2(piece, 0), 0).xy;
    fragColor = texture(fxTex, c + loc * S2.x * vec2(1.0 / aspect, 1.0));
}
