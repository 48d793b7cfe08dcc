#version 410 core
in vec2 uv;
// Both halves of the physics state come from the same computation, so one draw can write
// both: with `stage` 1, location 0 holds the physTex texel and location 1 the physVTex texel.
// With `stage` 0 the two swap, so a single-target draw into physVTex gets its texel.
layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 fragCompanion;

uniform sampler2D fieldTex;  // this frame's smoothed mask
uniform sampler2D physTex;   // last frame: rg body velocity, ba spring displacement
uniform sampler2D physVTex;  // last frame: rg spring velocity, b mask g, a mask luma
uniform vec2 fieldTexel;
uniform float dt;       // frame step in seconds, never below 1/240
uniform float warm;     // 0 while last frame's state is not yet trustworthy
uniform float inertia;  // strength of the push the spring gets from the body
uniform float stage;

// What is tracked: the small-blurred mask with a quarter of brightness.
float trackSignal(vec4 field)
{
    return 0.75 * field.g + 0.25 * field.a;
}

float signalAt(vec2 p)
{
    return trackSignal(texture(fieldTex, p));
}

void main()
{
    vec2 e = fieldTexel;
    vec4 F = vec4(0.0);
    vec4 Vp = vec4(0.0);

    // Lucas-Kanade over a 5 x 5 window spaced 1.5 texels. The per-tap scale factors
    // (1 / (2 e) for the gradient, 1 / dt for the time derivative) are applied to the sums.
    float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            vec2 q = uv + vec2(float(i), float(j)) * e * 1.5;
            vec4 field = texture(fieldTex, q);
            vec4 companion = texture(physVTex, q);
            if (i == 0 && j == 0) {
                F = field;
                Vp = companion;
            }
            float gx = signalAt(q + vec2(e.x, 0.0)) - signalAt(q - vec2(e.x, 0.0));
            float gy = signalAt(q + vec2(0.0, e.y)) - signalAt(q - vec2(0.0, e.y));
            float gt = trackSignal(field) - (0.75 * companion.b + 0.25 * companion.a);
            float w = exp(-float(i * i + j * j) * 0.25);
            sxx += gx * gx * w;
            sxy += gx * gy * w;
            syy += gy * gy * w;
            sxt += gx * gt * w;
            syt += gy * gt * w;
        }
    }
    vec2 gradScale = 1.0 / (2.0 * e);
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
        vec2 q = uv + vec2(cos(angle), sin(angle)) * e * 2.5;
        float wm = 0.3 + texture(fieldTex, q).g;
        nbr += wm * texture(physTex, q).rg;
        nbrWeight += wm;
    }
    nbr /= nbrWeight;

    vec4 Pp = texture(physTex, uv);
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
