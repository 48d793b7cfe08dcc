
// Entry point of the point-table program: the effect's fxPoint for the grid cell of this texel.
void main() { fragColor = fxPoint( floor( gl_FragCoord.xy ) + fxPointOrigin ); }
