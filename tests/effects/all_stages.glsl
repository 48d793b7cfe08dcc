// A small effect on the library with every framework stage compiled in (generic inertia,
// Studio 3D, motion reveal): a tinted copy of the source with a soft vignette.
void main()
{
    vec2 uv = i_uv / maxUV;
    vec4 s = srcPM(uv);
    vec3 c = fxStraight(s);
    float v = 1.0 - 0.5 * smoothstep(0.3, 0.8, length(uv - 0.5));
    fragColor = safePM(vec4(c * v * vec3(1.0, 0.9, 0.8) * s.a, s.a));
}
