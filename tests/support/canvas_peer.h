// Read access to the canvas's private state, for the library's own tests.
#pragma once

#include <OpenGL_lib.h>
#include <canvas_state.h>

#include <vector>

namespace tavro {

// Lets tests look at the canvas's private state without changing it. Each accessor goes through
// c(), which follows glout's state pointer anew, so it reports the values at the moment of the
// call. The mesh arrays are returned as vectors of their own, which keep their contents when the
// canvas later takes another mesh; InvProjMat() returns a pointer instead, so a test that compares
// before and after must copy the floats first.
struct GLcanvasTestPeer {
    static const detail::CanvasState& c() { return *glout.state; }
    static float fovx() { return c().window.fovx; }
    static float fovy() { return c().window.fovy; }
    static float DistancePerPixel() { return c().window.distance_per_pixel; }
    static const float* InvProjMat() { return c().view.inverse; }
    static bool LeftButtonHeldDown() { return c().input.left_held; }
    static bool MiddleButtonHeldDown() { return c().input.middle_held; }
    static bool RightButtonHeldDown() { return c().input.right_held; }
    static bool Lighting() { return c().drawing.lighting; }
    static int Width() { return c().window.width; }
    static int Height() { return c().window.height; }
    static std::vector<float> Colors() { return {c().mesh.colors.begin(), c().mesh.colors.end()}; }
    static std::vector<float> Vertices() { return {c().mesh.vertices.begin(), c().mesh.vertices.end()}; }
    static std::vector<float> Normals() { return {c().mesh.normals.begin(), c().mesh.normals.end()}; }
    static std::vector<std::uint32_t> Indices() { return c().mesh.indices; }
    static DrawMode Mode() { return c().mesh.mode; }
    static bool quit() { return c().input.quit; }
};

}  // namespace tavro
