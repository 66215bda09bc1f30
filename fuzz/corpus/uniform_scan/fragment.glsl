uniform float a;
uniform vec2 b;
uniform float time;
void main() { gl_FragColor = vec4(a, b, time); }
