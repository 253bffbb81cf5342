// The programs' sources, written once for GLSL 1.20 and GLSL ES 3.00 alike: a prefix per
// dialect gives the version line and the words that differ.

#include "render/shader/shader.h"

namespace tavro::detail {

namespace {

// Places each vertex and hands the fragment its colour, its eye-space position (for a
// flat face's normal) and its normal where the mesh has them.
const char* const kVertex = R"(
uniform mat4 u_modelview;
uniform mat4 u_projection;
uniform mat3 u_normal_matrix;
uniform float u_point_size;
IN vec3 a_position;
IN vec4 a_colour;
IN vec3 a_normal;
OUT vec4 v_colour;
OUT vec3 v_eye;
OUT vec3 v_normal;
void main() {
    vec4 eye = u_modelview * vec4(a_position, 1.0);
    v_eye = eye.xyz / eye.w;
    v_normal = u_normal_matrix * a_normal;
    v_colour = a_colour;
    gl_PointSize = u_point_size;
    gl_Position = u_projection * eye;
}
)";

// Lights each pixel as the fixed-function light does each vertex: the colour times the
// ambient part plus the diffuse part facing the light, at most full strength. A flat face
// takes the normal of its plane on the screen (towards the viewer); a smooth one its
// normal, turned towards the side that shows. Round points keep the pixels of a disc.
const char* const kFragment = R"(
uniform int u_lighting;
uniform int u_normals;
uniform int u_round;
uniform vec3 u_light;
uniform float u_ambient;
uniform float u_diffuse;
IN vec4 v_colour;
IN vec3 v_eye;
IN vec3 v_normal;
void main() {
    if (u_round == 1) {
        vec2 d = gl_PointCoord - vec2(0.5);
        if (dot(d, d) > 0.25) discard;
    }
    vec4 c = v_colour;
    if (u_lighting != 0) {
        vec3 n = u_normals == 1 ? (gl_FrontFacing ? v_normal : -v_normal) : cross(dFdx(v_eye), dFdy(v_eye));
        float d = max(dot(normalize(n), u_light), 0.0);
        c.rgb = min(c.rgb * (u_ambient + u_diffuse * d), vec3(1.0));
    }
    FRAG_COLOUR = c;
}
)";

}  // namespace

std::string vertex_source(Dialect dialect) {
    const std::string prefix = dialect == Dialect::glsl_120
                                   ? "#version 120\n#define IN attribute\n#define OUT varying\n"
                                   : "#version 300 es\nprecision highp float;\n#define IN in\n#define OUT out\n";
    return prefix + kVertex;
}

std::string fragment_source(Dialect dialect) {
    const std::string prefix = dialect == Dialect::glsl_120
                                   ? "#version 120\n#define IN varying\n#define FRAG_COLOUR gl_FragColor\n"
                                   : "#version 300 es\nprecision highp float;\n#define IN in\n"
                                     "out vec4 frag_colour;\n#define FRAG_COLOUR frag_colour\n";
    return prefix + kFragment;
}

}  // namespace tavro::detail
