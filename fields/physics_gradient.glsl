#version 410 core
// Everything the physics window reads, made once per field texel instead of once per window
// tap: the tracking signal's spatial and temporal differences, and the inputs of the
// velocity neighbourhood. The target is `border` texels wider than the field on every side,
// filled as clamp-to-edge reads of the field would give, so the physics pass can sample it with
// linear filtering anywhere within its window.
layout(location = 0) out vec4 gradient;   // x and y differences over two texels, change since last frame, 0
layout(location = 1) out vec4 neighbour;  // mask g, body velocity rg, 0

uniform sampler2D fieldTex;  // this frame's smoothed mask
uniform sampler2D physTex;   // last frame: rg body velocity
uniform sampler2D physVTex;  // last frame: b mask g, a mask luma
uniform int border;

// What is tracked: the small-blurred mask with a quarter of brightness.
float trackSignal(vec4 field)
{
    return 0.75 * field.g + 0.25 * field.a;
}

void main()
{
    ivec2 last = textureSize(fieldTex, 0) - ivec2(1);
    ivec2 t = ivec2(gl_FragCoord.xy) - ivec2(border);
    ivec2 c = clamp(t, ivec2(0), last);
    vec4 field = texelFetch(fieldTex, c, 0);
    float xPlus = trackSignal(texelFetch(fieldTex, clamp(t + ivec2(1, 0), ivec2(0), last), 0));
    float xMinus = trackSignal(texelFetch(fieldTex, clamp(t - ivec2(1, 0), ivec2(0), last), 0));
    float yPlus = trackSignal(texelFetch(fieldTex, clamp(t + ivec2(0, 1), ivec2(0), last), 0));
    float yMinus = trackSignal(texelFetch(fieldTex, clamp(t - ivec2(0, 1), ivec2(0), last), 0));
    vec4 companion = texelFetch(physVTex, c, 0);
    float change = trackSignal(field) - (0.75 * companion.b + 0.25 * companion.a);
    gradient = vec4(xPlus - xMinus, yPlus - yMinus, change, 0.0);
    neighbour = vec4(field.g, texelFetch(physTex, c, 0).rg, 0.0);
}
