// An effect whose entry point is not written "void main()": assembly leaves it alone, so the
// wrapper calls an fxMainTarn that does not exist and the program cannot compile.
vec4 shade(vec2 uv) { return srcPM(uv); }
void main ()
{
    fragColor = shade(i_uv / maxUV);
}
