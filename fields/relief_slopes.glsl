#version 410 core
// The slopes Studio 3D's relief lights the body by, once per field texel: the mask field's
// differences over +-2 texels (the edge texel repeated beyond the field, as clamped reads of
// it give), combined as the relief combines them. The differences are linear in the field, so
// the relief reads them filtered at any point and gets what differencing four filtered reads
// of the field there gave.
out vec4 slopes;  // body height along x and y, picture luma along x and y

uniform sampler2D fieldTex;  // this frame's smoothed mask

vec4 fieldAt(ivec2 t)
{
    return texelFetch(fieldTex, clamp(t, ivec2(0), textureSize(fieldTex, 0) - ivec2(1)), 0);
}

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    vec4 dx = fieldAt(here + ivec2(2, 0)) - fieldAt(here - ivec2(2, 0));
    vec4 dy = fieldAt(here + ivec2(0, 2)) - fieldAt(here - ivec2(0, 2));
    slopes = vec4(0.65 * dx.b + 0.35 * dx.g, 0.65 * dy.b + 0.35 * dy.g, dx.a, dy.a);
}
