#version 410 core
in vec2 uv;
// Both halves of the physics state come from the same computation, so one draw can write
// both: with `stage` 1, location 0 holds the physTex texel and location 1 the physVTex texel.
// With `stage` 0 the two swap, so a single-target draw into physVTex gets its texel.
layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 fragCompanion;

uniform sampler2D fieldTex;     // this frame's smoothed mask
uniform sampler2D physTex;      // last frame: rg body velocity, ba spring displacement
uniform sampler2D physVTex;     // last frame: rg spring velocity, b mask g, a mask luma
uniform sampler2D gradientTex;  // from the gradient pass, `border` texels wider on every side
uniform sampler2D neighbourTex; // likewise
uniform int border;
uniform vec2 fieldTexel;
uniform float dt;       // frame step in seconds, never below 1/240
uniform float warm;     // 0 while last frame's state is not yet trustworthy
uniform float inertia;  // strength of the push the spring gets from the body
uniform float stage;

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    vec4 F = texelFetch(fieldTex, here, 0);
    vec4 Pp = texelFetch(physTex, here, 0);
    vec4 Vp = texelFetch(physVTex, here, 0);
    // Positions in the bordered gradient targets, in texels.
    vec2 centre = gl_FragCoord.xy + vec2(float(border));
    vec2 bordered = vec2(textureSize(gradientTex, 0));

    // Lucas-Kanade over a 5 x 5 window spaced 1.5 texels. The differences are linear in the
    // mask, so reading them with linear filtering between texels gives what differencing
    // linearly filtered mask reads would. The per-tap scale factors (1 / (2 e) for the
    // gradient, 1 / dt for the time derivative) are applied to the sums.
    float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            vec3 g = texture(gradientTex, (centre + vec2(float(i), float(j)) * 1.5) / bordered).xyz;
            float w = exp(-float(i * i + j * j) * 0.25);
            sxx += g.x * g.x * w;
            sxy += g.x * g.y * w;
            syy += g.y * g.y * w;
            sxt += g.x * g.z * w;
            syt += g.y * g.z * w;
        }
    }
    vec2 gradScale = 1.0 / (2.0 * fieldTexel);
    sxx *= gradScale.x * gradScale.x;
    sxy *= gradScale.x * gradScale.y;
    syy *= gradScale.y * gradScale.y;
    sxt *= gradScale.x / dt;
    syt *= gradScale.y / dt;

    // Regularised solve: lam keeps the system well-posed where the window has one edge only.
    float tr = sxx + syy;
    float lam = 0.02 * tr + 0.001;
    float det = (sxx + lam) * (syy + lam) - sxy * sxy;
    vec2 vn = -vec2((syy + lam) * sxt - sxy * syt, (sxx + lam) * syt - sxy * sxt) / max(det, 0.000001);
    vn = clamp(vn, -4.0, 4.0);
    // Speeds below 0.03 uv/s are keying or sensor noise, not motion.
    vn *= smoothstep(0.03, 0.09, length(vn));
    // Trust the estimate only where the window has structure to track.
    float trust = smoothstep(20.0, 200.0, tr) * warm;

    // Velocities from inside the body count more in the neighbourhood.
    vec2 nbr = vec2(0.0);
    float nbrWeight = 0.0;
    for (int k = 0; k < 8; ++k) {
        float angle = 6.2831853 * float(k) / 8.0;
        vec3 n = texture(neighbourTex, (centre + vec2(cos(angle), sin(angle)) * 2.5) / bordered).xyz;
        float wm = 0.3 + n.x;
        nbr += wm * n.yz;
        nbrWeight += wm;
    }
    nbr /= nbrWeight;

    // The body keeps its velocity longer than empty space does.
    float inside = smoothstep(0.3, 0.7, F.g);
    float keep = exp(-dt * mix(4.0, 1.5, inside));
    vec2 vel = mix(mix(nbr, Pp.rg, 0.35) * keep, vn, 0.6 * trust) * warm;
    vec2 acc = clamp((vel - Pp.rg) / dt, -6.0, 6.0);

    // Underdamped spring (about 1.6 Hz, damping ratio 0.35) pushed against the body's
    // acceleration: it lags when the body starts and overshoots when it stops.
    const float kStiffness = 101.0;
    const float kDamping = 2.0 * 0.35 * sqrt(101.0);
    vec2 sv = Vp.rg + (-kStiffness * Pp.ba - kDamping * Vp.rg - 3.0 * inertia * acc) * dt;
    vec2 displacement = clamp(Pp.ba + sv * dt, -0.08, 0.08);

    vec4 physTexel = vec4(vel, displacement * warm);
    vec4 companionTexel = vec4(sv * warm, F.g, F.a);
    bool physFirst = stage > 0.5;
    fragColor = physFirst ? physTexel : companionTexel;
    fragCompanion = physFirst ? companionTexel : physTexel;
}
