// A soft glow: the texture's colour plus `tint`, pulsing with time.
uniform sampler2D texture;
uniform float time;
uniform float strength;
uniform vec3 tint;
void main() {
    vec4 c = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
    gl_FragColor = vec4(c.rgb + tint * strength * (0.5 + 0.5 * sin(time)), c.a);
}
