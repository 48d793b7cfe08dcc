#version 410 core
// The program the careless effect leaves bound: a host that draws through it by mistake
// paints magenta.
out vec4 fragColor;
void main()
{
    fragColor = vec4(1.0, 0.0, 1.0, 1.0);
}
