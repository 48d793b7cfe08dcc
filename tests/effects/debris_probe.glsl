// The source picture with its colour at 0.7 (a level 8-bit targets cannot hold exactly, so
// a detour through one shows) and its alpha unchanged. The text names inertia, so the
// framework adds no inertia lag of its own.
void main()
{
    vec4 c = safePM( srcPM( i_uv / maxUV ) );
    fragColor = vec4( c.rgb * 0.7, c.a );
}
