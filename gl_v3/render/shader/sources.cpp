// The programs' sources, written once for GLSL 1.20 and GLSL ES 3.00 alike: a prefix per
// dialect gives the version line and the words that differ. The program that draws faces
// with their edges in one pass reads each triangle's corners by its number, and so needs
// GLSL 1.50.

#include "render/shader/shader.h"

namespace tavro::detail {

namespace {

// Places each vertex and hands the fragment its colour, its eye-space position (for a
// flat face's normal) and its normal where the mesh has them. A point is u_point_size
// pixels across, or, with a reach, as large as its ball at its distance.
const char* const kVertex = R"(
uniform mat4 u_modelview;
uniform mat4 u_projection;
uniform mat3 u_normal_matrix;
uniform float u_point_size;
uniform float u_point_reach;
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
    gl_PointSize = u_point_reach > 0.0 ? max(u_point_reach / max(-v_eye.z, 1e-6), 1.0) : u_point_size;
    gl_Position = u_projection * eye;
}
)";

// Lights each pixel as the fixed-function light does each vertex: the colour times the
// ambient part plus the diffuse part facing the light, and the white highlight where the
// normal is half-way between the light and the eye (far away, along +z), at most full
// strength. A flat face
// takes the normal of its plane on the screen (towards the viewer); a smooth one its
// normal, turned towards the side that shows.
// With EDGES, a pixel within half the edge width of its triangle's nearest edge takes the
// edge's colour, blended over one pixel's width (anti-aliased): the edges are the
// vertices' colours over faces of one colour (the wireframe), or one colour over the lit
// faces (the surface with its edges). The triangle's corners are read from the mesh's own
// arrays (its index list and positions, as texture buffers) by the triangle's number, and
// placed on the screen as the vertex stage places them; a triangle that reaches behind
// the eye has no place on the screen to measure from, and shows no edge.
const char* const kFragment = R"(
void keep_disc();
uniform int u_lighting;
uniform int u_normals;
uniform vec3 u_light;
uniform float u_ambient;
uniform float u_diffuse;
uniform float u_specular;
uniform float u_shininess;
IN vec4 v_colour;
IN vec3 v_eye;
IN vec3 v_normal;
#ifdef EDGES
uniform mat4 u_modelview_projection;
uniform vec4 u_viewport;
uniform samplerBuffer u_positions;
uniform usamplerBuffer u_indices;
uniform int u_indexed;
uniform float u_edge_width;
uniform int u_plain_faces;
uniform vec4 u_face_colour;
uniform vec4 u_edge_colour;
vec4 corner(int k) {
    int t = 3 * gl_PrimitiveID + k;
    int v = u_indexed == 1 ? int(texelFetch(u_indices, t).r) : t;
    vec3 p = vec3(texelFetch(u_positions, 3 * v).r, texelFetch(u_positions, 3 * v + 1).r, texelFetch(u_positions, 3 * v + 2).r);
    vec4 clip = u_modelview_projection * vec4(p, 1.0);
    return vec4((clip.xy / clip.w * 0.5 + 0.5) * u_viewport.zw + u_viewport.xy, 0.0, clip.w);
}
float from_line(vec2 p, vec2 a, vec2 b) {
    vec2 along = b - a;
    return abs(along.x * (p.y - a.y) - along.y * (p.x - a.x)) / max(length(along), 1e-6);
}
float nearest_edge() {
    vec4 a = corner(0), b = corner(1), c = corner(2);
    if (a.w <= 0.0 || b.w <= 0.0 || c.w <= 0.0) return 1e6;
    vec2 p = gl_FragCoord.xy;
    return min(from_line(p, a.xy, b.xy), min(from_line(p, b.xy, c.xy), from_line(p, c.xy, a.xy)));
}
#endif
vec4 lit(vec4 c) {
    if (u_lighting == 0) return c;
    vec3 n = u_normals == 1 ? (gl_FrontFacing ? v_normal : -v_normal) : cross(dFdx(v_eye), dFdy(v_eye));
    n = normalize(n);
    float d = max(dot(n, u_light), 0.0);
    float shine = 0.0;
    if (u_specular > 0.0 && d > 0.0) shine = u_specular * pow(max(dot(n, normalize(u_light + vec3(0.0, 0.0, 1.0))), 0.0), u_shininess);
    return vec4(min(c.rgb * (u_ambient + u_diffuse * d) + vec3(shine), vec3(1.0)), c.a);
}
void main() {
    keep_disc();
#ifdef EDGES
    float cover = clamp(0.5 * u_edge_width + 0.5 - nearest_edge(), 0.0, 1.0);
    vec4 face = u_plain_faces == 1 ? u_face_colour : lit(v_colour);
    vec4 edge = u_plain_faces == 1 ? v_colour : u_edge_colour;
    FRAG_COLOUR = mix(face, edge, cover);
#else
    FRAG_COLOUR = lit(v_colour);
#endif
}
)";

// Round points keep the pixels of a disc (in the fragment stage of every program).
const char* const kDisc = R"(
uniform int u_round;
void keep_disc() {
    if (u_round == 1) {
        vec2 d = gl_PointCoord - vec2(0.5);
        if (dot(d, d) > 0.25) discard;
    }
}
)";

// Writes what each pixel shows for picking: the mesh's number (u_mesh) and the number of
// its primitive there, in a buffer of two whole numbers a pixel.
const char* const kIds = R"(
void keep_disc();
uniform int u_mesh;
out uvec2 id;
void main() {
    keep_disc();
    id = uvec2(uint(u_mesh), uint(gl_PrimitiveID));
}
)";

const char* vertex_prefix(Dialect dialect) {
    switch (dialect) {
    case Dialect::glsl_120: return "#version 120\n#define IN attribute\n#define OUT varying\n";
    case Dialect::glsl_es_300: return "#version 300 es\nprecision highp float;\n#define IN in\n#define OUT out\n";
    case Dialect::glsl_150: break;
    }
    return "#version 150\n#define IN in\n#define OUT out\n";
}

const char* fragment_prefix(Dialect dialect) {
    switch (dialect) {
    case Dialect::glsl_120: return "#version 120\n#define IN varying\n#define FRAG_COLOUR gl_FragColor\n";
    case Dialect::glsl_es_300:
        return "#version 300 es\nprecision highp float;\n#define IN in\nout vec4 frag_colour;\n"
               "#define FRAG_COLOUR frag_colour\n";
    case Dialect::glsl_150: break;
    }
    return "#version 150\n#define IN in\nout vec4 frag_colour;\n#define FRAG_COLOUR frag_colour\n";
}

bool spoilt_sources = false;  // spoil_shader_sources()

}  // namespace

void spoil_shader_sources(bool spoilt) { spoilt_sources = spoilt; }

ProgramSources program_sources(ProgramKind kind, Dialect dialect) {
    std::string vertex = vertex_prefix(kind == ProgramKind::scene ? dialect : Dialect::glsl_150);
    if (spoilt_sources) vertex += "#error the sources are spoilt for a test\n";
    switch (kind) {
    case ProgramKind::scene: return {vertex + kVertex, fragment_prefix(dialect) + std::string(kFragment) + kDisc};
    case ProgramKind::edges:
        return {vertex + kVertex,
                fragment_prefix(Dialect::glsl_150) + std::string("#define EDGES\n") + kFragment + kDisc};
    case ProgramKind::ids: break;
    }
    return {vertex + kVertex, "#version 150\n" + std::string(kIds) + kDisc};
}

}  // namespace tavro::detail
