// Shows which parts the main program that drew carries: with the part behind FX_PROBE_PART
// compiled in, flat red at the strength of `Part`; without it (a variant the framework draws
// only while `Part` rests) pure green.
void main()
{
#if FX_PROBE_PART
    fragColor = vec4(Part, 0.0, 0.0, 1.0);
#else
    fragColor = vec4(0.0, 1.0, 0.0, 1.0);
#endif
}
