uniform bool on; uniform vec3 tint; uniform int n;
uniform ivec2 a; uniform ivec4 b; uniform vec2 c; uniform float d;
uniform sampler2D tex;
uniform highp float x;
uniform float weights[4];
