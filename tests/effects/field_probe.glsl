// The picture as handed over: the tests read the analysis fields, not this.
void main()
{
    fragColor = safePM( srcPM( i_uv / maxUV ) );
}
