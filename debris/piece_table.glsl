
// The piece table: what the composite needs of each piece at every pixel, worked out once per
// frame by the piece pass (debris/composite.glsl with PIECE_TABLE_PASS) and read by the tile
// lists (debris/bins.glsl) and the composites of the materials. Row k of piece idx is texel
// (idx, k); there are PIECE_TABLE_ROWS rows.

// What the composite needs of a piece at every pixel, worked out from its state alone.
struct Piece {
    vec2 showA;      // where it can show: within sqrt(showR2) of the segment showA .. showA + showAB
    vec2 showAB;
    vec2 cp;         // centre on screen, frame heights
    float reach2;    // squared reach; -1 for a piece not drawn this frame
    float showR2;
    float shadowW;   // weight of its floor shadow, 0 for none
    float shadowD;   // spread of its floor shadow
    float persp;     // perspective scale: nearer pieces are bigger
    float spd;       // screen speed
    float sz0;       // size on screen
    float z;         // depth, frame heights toward the back
    float posY;      // height in the frame, uv
    float ph;        // the piece's phase (state stage 2's sd)
    vec2 vP;         // screen velocity
    float tilt;      // state stage 3's tilt
    vec4 S1;         // state stage 1 (life, grav, ang, spin)
};

uniform sampler2D pieceTex;  // this frame's table

// The rows of piece p's entry, as the piece pass writes them.
vec4[PIECE_TABLE_ROWS] pieceRows(Piece p)
{
    return vec4[PIECE_TABLE_ROWS](vec4(p.showA, p.showAB),
                                  vec4(p.cp, p.reach2, p.showR2),
                                  vec4(p.shadowW, p.shadowD, p.persp, p.spd),
                                  vec4(p.sz0, p.z, p.posY, p.ph),
                                  vec4(p.vP, p.tilt, 0.0),
                                  p.S1);
}

// Piece idx as the table holds it.
Piece pieceAt(int idx)
{
    vec4 t[PIECE_TABLE_ROWS];
    for (int k = 0; k < PIECE_TABLE_ROWS; ++k) t[k] = texelFetch(pieceTex, ivec2(idx, k), 0);
    return Piece(t[0].xy, t[0].zw, t[1].xy, t[1].z, t[1].w, t[2].x, t[2].y, t[2].z, t[2].w, t[3].x, t[3].y, t[3].z,
                 t[3].w, t[4].xy, t[4].z, t[5]);
}
