// The fixed-function renderer's OpenGL state: what every frame relies on, set for each
// new window, and the switches that change it.

#include <GL/glu.h>

#include <algorithm>

#include "render/fixed/fixed.h"

namespace tavro::detail {

std::unique_ptr<Renderer> make_fixed_function_renderer() {
    return std::make_unique<FixedFunctionRenderer>(std::make_unique<SceneStore>(), "fixed-function");
}

int channels(PixelFormat f) { return f == PixelFormat::rgba ? 4 : 3; }

std::size_t picture_bytes(const CanvasState& s, PixelFormat format) {
    return static_cast<std::size_t>(s.window.width) * static_cast<std::size_t>(s.window.height) * channels(format);
}

void FixedFunctionRenderer::window_made(const CanvasState& s) {
    // OpenGL state contract. Set here whenever the window is made (open, and again at
    // every new size, which may come with a new context) and relied on by every frame:
    // viewport and projection, GL_MODELVIEW as the current matrix mode holding the view,
    // smooth shading, the background as the clear colour (black until background() sets
    // another; changed otherwise only by apply_background()), depth test with the default
    // depth function, counter-clockwise front faces with back faces as the culled side,
    // filled polygons, points of the point size (changed otherwise only by
    // apply_point_size()), light 1 fixed in eye space (placed otherwise only by
    // apply_light()) and colour material for both faces;
    // GL_CULL_FACE and GL_LIGHTING as the draw mode and the lighting switch want them
    // (switched otherwise only by apply_mode_switches()); GL_MULTISAMPLE on exactly while
    // smooth edges are on (it acts only in a multisampled window or picture; changed
    // otherwise only by apply_smooth_edges()); GL_RESCALE_NORMAL on; light 0,
    // GL_NORMALIZE and blending stay off.
    // Every piece of state that a window needs belongs here, nowhere else.
    const WindowState& w = s.window;
    const float aspect = static_cast<float>(w.width) / static_cast<float>(w.height);
    glViewport(0, 0, w.width, w.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(w.fovy, aspect, 0.1, 1000);  // the projection that s.window.projection holds

    glMatrixMode(GL_MODELVIEW);
    load_view(s);

    glShadeModel(GL_SMOOTH);
    apply_background(s);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    apply_point_size(s);
    window_pass_.wireframe_offset_units = depth_step_units();
    window_pass_.blend_separate = load_blend_func_separate();
    window_pass_.scene = scene_.get();
    scene_->give_to_gl();

    apply_light(s);
    glEnable(GL_LIGHT1);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // Normals are unit length in model units; a view that fit_view() scaled would scale
    // them too, and the light with them. Exact for a view without scale.
    glEnable(GL_RESCALE_NORMAL);
    apply_mode_switches(s);
    apply_smooth_edges(s);
}

void FixedFunctionRenderer::load_view(const CanvasState& s) { glLoadMatrixf(s.view.modelview); }

void FixedFunctionRenderer::apply_mode_switches(const CanvasState& s) {
    // OpenGL state contract: GL_CULL_FACE is on exactly in the two triangle modes, and
    // GL_LIGHTING exactly in DRAW_TRIANGLES with the lighting switch set.
    if (s.mesh.triangles())
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (s.mesh.mode == DRAW_TRIANGLES && s.drawing.lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

void FixedFunctionRenderer::apply_light(const CanvasState& s) {
    // OpenGL state contract: light 1's position is given while the model-view matrix is
    // the identity (pushed and popped around it), so it stays fixed relative to the eye:
    // the direction (1, 0, 1) beside the eye, or (0, 0, 1), the line of sight, at it. The
    // ambient part is OpenGL's global ambient (its default 0.2, less for a smaller part)
    // plus light 1's ambient for the rest; the diffuse strength is 1 beside the eye and
    // 1 - ambient at it, so that a surface facing the eye gets its full colour, no more;
    // the specular part as specular() asks.
    const bool at_eye = s.drawing.light == light_at_eye;
    const float ambient = s.drawing.ambient;
    const float global = std::min(ambient, 0.2f), own = ambient - global;
    const float diffuse = at_eye ? 1 - ambient : 1;
    const GLfloat position[4] = {at_eye ? 0.0f : 2.0f, 0, 2, 0};
    const GLfloat model_ambient[4] = {global, global, global, 1};
    const GLfloat light_ambient[4] = {own, own, own, 1};
    const GLfloat light_diffuse[4] = {diffuse, diffuse, diffuse, 0};
    const float k = s.drawing.specular;
    const GLfloat light_specular[4] = {k, k, k, 1}, white[4] = {1, 1, 1, 1};
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glPopMatrix();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
    glLightfv(GL_LIGHT1, GL_AMBIENT, light_ambient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light_diffuse);
    // The specular part: light 1's (none by default) on a white specular material of
    // both faces, as tight as asked.
    glLightfv(GL_LIGHT1, GL_SPECULAR, light_specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, s.drawing.shininess);
}

void FixedFunctionRenderer::apply_background(const CanvasState& s) {
    // OpenGL state contract: the clear colour is the background; its alpha is 0 unless the
    // background is see-through (a window without alpha bits ignores it).
    const float* bg = s.drawing.background;
    glClearColor(bg[0], bg[1], bg[2], s.drawing.transparent() ? bg[3] : 0);
}

void FixedFunctionRenderer::apply_point_size(const CanvasState& s) { glPointSize(s.drawing.point_size); }

void FixedFunctionRenderer::apply_smooth_edges(const CanvasState& s) {
    if (s.drawing.smooth_edges)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
}

}  // namespace tavro::detail
