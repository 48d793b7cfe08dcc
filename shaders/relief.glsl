
// ---- relief lighting: a rounded body lit from the subject mask alone, no geometry.
// Height model: 0.65 wide + 0.35 soft blur is the body, the luma channel adds fine relief
// inside the subject, the crisp mask marks the silhouette and the wide blur alone carries
// occlusion, the outline tube (its 0.5 iso-line) and the shadows.

// Differences of the mask field at +-2 texels: x = along x, y = along y.
struct FxRelief {
    vec4 F;   // the field at the point itself
    vec2 gB;  // body height
    vec2 gL;  // picture luma, only inside the subject
    vec2 gM;  // crisp silhouette
};

FxRelief fxReliefAt(vec2 uv) {
    vec2 e = 2.0 * fieldTexel;
    vec4 F = field(uv);
    vec4 x1 = field(uv + vec2(e.x, 0.0));
    vec4 x0 = field(uv - vec2(e.x, 0.0));
    vec4 y1 = field(uv + vec2(0.0, e.y));
    vec4 y0 = field(uv - vec2(0.0, e.y));
    vec4 dx = x1 - x0;
    vec4 dy = y1 - y0;
    FxRelief r;
    r.F = F;
    r.gB = vec2(0.65 * dx.b + 0.35 * dx.g, 0.65 * dy.b + 0.35 * dy.g);
    r.gL = F.r >= 0.2 ? vec2(dx.a, dy.a) : vec2(0.0);
    r.gM = vec2(dx.r, dy.r);
    return r;
}

// Relief-lit straight colour. A flat normal gives exactly the input colour (diffuse and
// specular are normalised by their flat values), so only slopes change the picture.
vec3 vol3D(vec3 col, vec2 uv, float amt) {
    if (amt <= 0.001) return col;
    FxRelief rl = fxReliefAt(uv);
    vec4 F = rl.F;
    vec3 N = normalize(vec3(-(7.0 * rl.gB + 1.2 * rl.gM + 1.8 * rl.gL), 1.0));
    vec3 Ld = normalize(vec3(-0.45, 0.55, 0.7));
    vec3 H = normalize(Ld + vec3(0.0, 0.0, 1.0));
    float flatD = 0.3 + Ld.z;
    float flatS = pow(H.z, 40.0);
    float dif = (0.3 + clamp(dot(N, Ld), 0.0, 1.0)) / flatD;
    float rim = pow(1.0 - clamp(N.z, 0.0, 1.0), 1.6);
    float spc = max(pow(clamp(dot(N, H), 0.0, 1.0), 40.0) - flatS, 0.0);
    float ao = (1.0 - F.b >= 0.02) ? 0.55 + 0.45 * smoothstep(0.0, 0.6, F.b) : 1.0;
    vec3 lit = col * dif * ao + (0.6 * col + 0.4) * rim * 0.7 + spc * 0.55;
    // Written as a difference so that lit == col, or a zero weight, returns col bit for bit.
    float w = amt * smoothstep(0.02, 0.25, F.r + 0.5 * F.g);
    return col + (lit - col) * w;
}

vec4 vol3DPM(vec4 pm, vec2 uv, float amt) {
    return vec4(vol3D(fxStraight(pm), uv, amt) * pm.a, pm.a);
}

// Glossy tube along the outline (the wide blur's iso-line cb), premultiplied.
vec4 rimTube3(vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy) {
    if (width <= 0.001) return vec4(0.0);
    float hw = 0.05 + 0.14 * width;
    float cb = 0.5 + 0.2 * inset;
    vec2 pp = toP(uv);
    float nz = (fbm2(7.0 * pp + vec2(0.0, 0.1 * time)) - 0.5) * lumpy * 1.2;
    float b = field(uv).b;
    float w = 1.0 - abs(b - cb) / hw + nz;
    if (w <= 0.0) return vec4(0.0);
    vec2 e = 1.5 * fieldTexel;
    float wx = abs(field(uv + vec2(e.x, 0.0)).b - cb) - abs(field(uv - vec2(e.x, 0.0)).b - cb);
    float wy = abs(field(uv + vec2(0.0, e.y)).b - cb) - abs(field(uv - vec2(0.0, e.y)).b - cb);
    float prof = sqrt(clamp(w, 0.0, 1.0));
    vec3 N = normalize(vec3(vec2(wx, wy) / hw * 5.0 / max(prof, 0.2) + 0.6 * vec2(nz, nz), 1.0));
    vec3 Ld = normalize(vec3(-0.4, 0.6, 0.7));
    float df = max(dot(N, Ld), 0.0);
    float sp = pow(max(reflect(-Ld, N).z, 0.0), 20.0 + 60.0 * gloss);
    float fr = (1.0 - N.z) * (1.0 - N.z);
    vec3 col = mix(c0, c1, df) * (0.45 + 0.7 * df) + hi * sp * (0.4 + gloss) + c1 * fr * 0.35;
    float al = smoothstep(0.0, 0.15, w);
    return vec4(col * al, al);
}

// Soft drop shadow (right and down) plus a tight contact shadow, from the wide blur at the
// two offsets under the point.
float fxDropShadow(float farB, float nearB) {
    return 0.55 * smoothstep(0.05, 0.55, farB) + 0.35 * smoothstep(0.3, 0.6, nearB);
}

// FX_STUDIO_OUTLINE is 0 only in the main program's variants drawn while the wide blur is at
// least 0.88 over the whole field (the whole frame is the subject) and Studio 3D at most 1:
// there every tube weight is below 1 - 0.31 / 0.134 + 0.33 < 0, so the tube is absent, and
// both shadow terms are at 1. Those variants read neither; every other program draws both.
// FX_RELIEF_SLOPES is 1 only in the main program's variants drawn on frames whose slopes pass
// ran (fields/relief_slopes.glsl): they read the relief's slopes from it.
#ifndef FX_RELIEF_SLOPES
#define FX_RELIEF_SLOPES 0
#endif

#ifndef FX_STUDIO_OUTLINE
#define FX_STUDIO_OUTLINE 1
#endif

// "Studio 3D" with the body velocity at uv given (bodyVel(uv)): the wrapper has that texel
// already, from its inertia stage.
vec4 fxMake3DPM(vec4 fx, vec2 uv, vec2 bodyV, float relief, float edge, float shadow) {
#if FX_RELIEF_SLOPES
    // The slopes pass's differences, one filtered read in place of the four below.
    vec4 F = field(uv);
    vec4 slope = texture(reliefSlopes, fxClampUV(uv));
    vec2 gB = slope.xy;
    vec2 gL = F.r >= 0.2 ? slope.zw : vec2(0.0);
#else
    FxRelief rl = fxReliefAt(uv);
    vec4 F = rl.F;
    vec2 gB = rl.gB;
    vec2 gL = rl.gL;
#endif
    vec3 N = normalize(vec3(-(7.5 * gB + 2.2 * gL) * relief, 1.0));

    vec3 c = fxStraight(fx);
    float cm = max(c.r, max(c.g, c.b));
    vec3 hueC = cm > 0.001 ? c / cm : vec3(1.0);

    vec2 bv = bodyV * 1.6;
    vec3 V = vec3(0.0, 0.0, 1.0);
    vec3 Lk = normalize(vec3(-0.45 - 0.5 * bv.x, 0.62 - 0.5 * bv.y, 0.62));
    vec3 Lr = normalize(vec3(0.75, 0.25, -0.35));
    vec3 Lf = normalize(vec3(0.5, -0.3, 0.8));

    float dk = max(dot(N, Lk), 0.0);
    float df = max(dot(N, Lf), 0.0);
    float wrapR = clamp((dot(N, Lr) + 0.55) / 1.55, 0.0, 1.0);
    float fres = pow(1.0 - max(N.z, 0.0), 2.5);
    vec3 Hk = normalize(Lk + V);
    float nh = max(dot(N, Hk), 0.0);
    float coat = pow(nh, 110.0);
    float broad = pow(nh, 14.0);
    float ao = mix(0.55, 1.0, smoothstep(0.45, 0.92, F.b));

    vec3 lit = c * (vec3(1.0, 0.96, 0.9) * dk + vec3(0.75, 0.85, 1.0) * 0.28 * df + 0.4) * ao
             + vec3(1.0, 0.97, 0.92) * (0.95 * coat + 0.18 * broad)
             + mix(vec3(0.65, 0.8, 1.0), hueC, 0.65) * fres * wrapR * 0.9;
    lit = 1.0 - exp(-1.7 * lit);                    // filmic: nothing clips
    vec3 grey = vec3(dot(lit, vec3(0.299, 0.587, 0.114)));
    lit = mix(grey, lit, 1.18);                     // a little more vivid than the tone map leaves it
    vec4 r = vec4(mix(c, lit, clamp(1.1 * relief, 0.0, 1.0)) * fx.a, fx.a);

#if FX_STUDIO_OUTLINE
    // Tube colour: the effect's own where it is opaque enough, else the input a little
    // inside the outline, else neutral grey.
    vec2 g = fieldGrad(uv, 2);
    vec2 inw = length(g) > 0.001 ? normalize(g) * 0.015 : vec2(0.0);
    vec4 s4 = srcPM(uv + inw);
    vec3 tint = fx.a > 0.25 ? c : (s4.a > 0.001 ? s4.rgb / s4.a : vec3(0.6));
    vec4 rim = rimTube3(uv, edge, 0.3 * tint, 1.15 * tint + 0.05, vec3(1.0), 0.9, 0.35, 0.55);
    vec4 res = over(rim, r);
    float sh = fxDropShadow(field(uv + vec2(-0.02, 0.032)).b, field(uv + vec2(-0.004, 0.006)).b);
#else
    vec4 res = r;
    float sh = fxDropShadow(1.0, 1.0);
#endif
    float shadowA = clamp(sh * shadow, 0.0, 0.9) * (1.0 - res.a);
    return over(res, vec4(0.0, 0.0, 0.0, shadowA));
}

// "Studio 3D": relief with a key light that swings against the body's motion, an outline
// tube made of the effect's own colours, and a drop shadow so the figure floats.
vec4 make3DPM(vec4 fx, vec2 uv, float relief, float edge, float shadow) {
    return fxMake3DPM(fx, uv, bodyVel(uv), relief, edge, shadow);
}
