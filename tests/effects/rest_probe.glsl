// Shows which main program drew: with the part behind FX_PROBE_PART compiled in (the
// framework's main program) red at the strength of `Part`, without it (the lean program,
// drawn only while `Part` rests) pure green.
void main()
{
#if FX_PROBE_PART
    fragColor = vec4(Part, 0.0, 0.0, 1.0);
#else
    fragColor = vec4(0.0, 1.0, 0.0, 1.0);
#endif
}
