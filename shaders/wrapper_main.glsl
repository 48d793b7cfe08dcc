
void main()
{
    // The effect's own main has become fxMainTarn; the framework stages run around it.
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;
    // The physics texel under the pixel, for the inertia low-pass's centre tap and the Studio
    // 3D key light: read once, since this driver runs both stages' reads whatever their
    // conditions. A variant without either leaves it out.
    vec4 phys0 = texture(physField, fxClampUV(uv0));
#if FX_GENERIC_INERTIA
    // The picture rides the body's inertial spring. A small low-pass keeps it moving as one
    // piece, FX_INERTIA_LIMIT keeps it near, and the dead zone stops a body at rest jittering.
    // The main program reads fxInertiaPre; a variant is built for one low-pass path, and the
    // constant leaves the other one out.
#ifdef FX_INERTIA_PRE
    const bool preFiltered = FX_INERTIA_PRE != 0;
#else
    bool preFiltered = fxInertiaPre > 0.5;
#endif
    if (FX_INERTIA_RUNS) {
        vec2 Dm;
        if (preFiltered) {
            Dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
        } else {
            // Round on screen: x offsets in picture heights. A host may report a zero-size
            // viewport; the width is then taken as at least one pixel.
            float aspYX = resolution.y / max(resolution.x, 1.0);
            Dm = 2.0 * phys0.ba;  // inertiaD(uv0)
            for (int k = 1; k < 9; ++k) {
                float ang = 2.39996 * float(k);                 // golden angle spiral
                float rad = 0.04 * sqrt(float(k) / 8.0);        // picture heights
                Dm += inertiaD(uv0 + vec2(cos(ang) * rad * aspYX, sin(ang) * rad));
            }
            Dm /= 10.0;
        }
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
