
void main()
{
    // The effect's own main has become fxMainTarn; the framework stages run around it.
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;
    // The physics texel under the pixel, for the Studio 3D key light; a variant without it
    // leaves the read out.
    vec4 phys0 = texture(physField, fxClampUV(uv0));
#if FX_GENERIC_INERTIA
    // The picture rides the body's inertial spring, low-passed once per field texel before
    // this pass (fields/inertia_filter.glsl) so that it moves as one piece. FX_INERTIA_LIMIT
    // keeps it near, and the dead zone stops a body at rest jittering.
    if (FX_INERTIA_RUNS) {
        vec2 Dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
        float dl = length(Dm);
        if (dl > FX_INERTIA_LIMIT) Dm *= FX_INERTIA_LIMIT / dl;
        Dm *= smoothstep(0.0015, 0.005, dl);
        fxUV = i_uv - Dm * Inertia * maxUV;
    }
#endif
    fxMainTarn();
#if FX_MAKE_3D
    if (FX_STUDIO_3D_DRAWS) {
        // Its highlights may carry colour above alpha, as the look wants; never a NaN.
        fragColor = fxFinite(fxMake3DPM(fragColor, uv0, phys0.rg, 0.9 * Studio_3D, 0.6 * Studio_3D, 0.7 * Studio_3D));
    }
#endif
#if FX_MOTION_REVEAL
    if (FX_REVEAL_RUNS) {
        // The reveal field spans the whole input texture: read it at the texture coordinate.
        float mv = smoothstep(0.02, 0.5, texture(revealField, i_uv).r);
        // Motion is a blend amount: past 1 the blend would run beyond both pictures, to
        // infinity for a host that sends an infinite value.
        fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, clamp(Motion, 0.0, 1.0)));
    }
#endif
}
