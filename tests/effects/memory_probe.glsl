// Shows the memory passes to the tests: three echoes, a pre target of fixed size and a state
// pair drawn twice per frame. It names inertia, so the framework adds none and the picture
// stays where the input puts it.
//
// Show = 0: eight columns, each an eighth of the width: echoes 0..3, echoAge,
// (echoCount, stateDt, preTexel.x, stateTexel.x), the pre texel, the state texel.
// Show = 1: the state texel under every pixel.

// r and g: the value through the pre clamp; b, a: the resolution the pass was given.
vec4 fxPre(vec2 uv) {
    return vec4(Pre_Value, -Pre_Value, resolution);
}

// r: a trail of the input's red that halves every pass, plus the bias; g: passes since the
// state started; b: what the pre pass wrote into its b; a: the height the pass was given.
vec4 fxState(vec2 uv) {
    vec4 prev = stateCell(uv);
    float trail = max(0.5 * prev.r, srcPM(uv).r);
    return vec4(trail + State_Bias, prev.g + 1.0, preCell(uv).b, resolution.y);
}

void main()
{
    vec2 uv = i_uv / maxUV;
    if (Show > 0.5) {
        fragColor = stateCell(uv);
        return;
    }
    int column = int(uv.x * 8.0);
    if (column < 4) {
        fragColor = echoAt(column, uv);
    } else if (column == 4) {
        fragColor = echoAge;
    } else if (column == 5) {
        fragColor = vec4(float(echoCount), stateDt, preTexel.x, stateTexel.x);
    } else if (column == 6) {
        fragColor = preCell(uv);
    } else {
        fragColor = stateCell(uv);
    }
}
