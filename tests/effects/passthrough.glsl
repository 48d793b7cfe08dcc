// Draws the source picture as the framework hands it over: the plainest effect on the library.
void main()
{
    vec2 uv = i_uv / maxUV;
    fragColor = safePM( srcPM( uv ) );
}
