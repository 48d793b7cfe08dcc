// Writes the kit's default uniforms into the first pixels of a float target:
// x = 0: time, deltaTime, frame, bpm; x = 1: phase, resolution, beatClock.
void main()
{
    int x = int(gl_FragCoord.x);
    if (x == 0) fragColor = vec4(time, deltaTime, float(frame), bpm);
    else if (x == 1) fragColor = vec4(phase, resolution.x, resolution.y, beatClock);
    else fragColor = vec4(0.0);
}
