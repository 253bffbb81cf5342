// Read access to the canvas's private state, for the library's own tests.
#pragma once

#include <OpenGL_lib.h>

#include <vector>

namespace tavro {

struct GLcanvasTestPeer {
    static const GLcanvas& c() { return glout; }
    static float fovx() { return c().fovx; }
    static float fovy() { return c().fovy; }
    static float DistancePerPixel() { return c().DistancePerPixel; }
    static const float* InvProjMat() { return c().InvProjMat; }
    static bool LeftButtonHeldDown() { return c().LeftButtonHeldDown; }
    static bool MiddleButtonHeldDown() { return c().MiddleButtonHeldDown; }
    static bool RightButtonHeldDown() { return c().RightButtonHeldDown; }
    static bool Lighting() { return c().Lighting; }
    static int Width() { return c().Width; }
    static int Height() { return c().Height; }
    static std::vector<float> Colors() { return {c().Colors.begin(), c().Colors.end()}; }
    static std::vector<float> Vertices() { return {c().Vertices.begin(), c().Vertices.end()}; }
    static std::vector<float> Normals() { return {c().Normals.begin(), c().Normals.end()}; }
    static std::vector<std::uint32_t> Indices() { return c().Indices; }
    static DrawMode Mode() { return c().Mode; }
    static bool quit() { return c().quit; }
};

}  // namespace tavro
