#pragma once
// The full-screen quad: two triangles, six vertices. Attribute 0 is the position (-1..1),
// attribute 1 the texture coordinate (0,0 at the bottom left to 1,1 at the top right).
namespace kit {

class Quad {
 public:
  bool create();
  void release();
  bool valid() const { return vao_ != 0; }
  // Draws the six vertices; binds the quad's vertex array only for the draw.
  void draw() const;

 private:
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
};

}  // namespace kit
