// Several meshes in one scene: a noisy point cloud, the surface it was sampled from, and
// the axes with their letters, each in its own style. Drag to turn, wheel to zoom, i to
// name what is under the pointer (the mesh's number with it); close the window to end.
#include <OpenGL_lib.h>

#include <cmath>
#include <random>

using namespace tavro;

// The surface's height over (x, z).
float height(float x, float z) { return 0.35f * std::sin(2 * x) * std::cos(1.5f * z); }

// A grid of n x n vertices over [-1.5, 1.5]^2, two triangles a cell, coloured by height.
mesh_id add_surface(int n) {
    std::vector<float> xyz, rgb;
    std::vector<std::uint32_t> triangles;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = -1.5f + 3.0f * j / (n - 1), z = -1.5f + 3.0f * i / (n - 1), y = height(x, z);
            xyz.insert(xyz.end(), {x, y, z});
            rgb.insert(rgb.end(), {0.25f + y, 0.45f + y / 2, 0.8f - y});
        }
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const std::uint32_t k = i * n + j;
            triangles.insert(triangles.end(), {k, k + n, k + 1, k + 1, k + n, k + n + 1});
        }
    const mesh_id surface = glout.add_mesh(std::move(xyz), std::move(triangles), DRAW_TRIANGLES, std::move(rgb));
    mesh_style look = glout.get_mesh_style(surface);
    look.smooth = true;
    glout.set_mesh_style(surface, look);
    return surface;
}

// 1500 points near the surface, a little above or below it, in one colour.
mesh_id add_cloud() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-1.5f, 1.5f);
    std::normal_distribution<float> noise(0, 0.05f);
    std::vector<float> xyz;
    for (int i = 0; i < 1500; ++i) {
        const float x = across(random), z = across(random);
        xyz.insert(xyz.end(), {x, height(x, z) + noise(random), z});
    }
    const mesh_id cloud = glout.add_mesh(std::move(xyz), {}, DRAW_POINTS, {1, 0.55f, 0.1f});  // one colour
    mesh_style look = glout.get_mesh_style(cloud);
    look.point_size = 5;
    glout.set_mesh_style(cloud, look);
    return cloud;
}

// x red, y green, z blue, from the origin out, three pixels wide, with their letters.
mesh_id add_axes() {
    const mesh_id axes = glout.add_mesh({0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 2}, {0, 1, 2, 3, 4, 5},
                                        DRAW_LINES, {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0.4f, 1, 0, 0.4f, 1});
    mesh_style look = glout.get_mesh_style(axes);
    look.line_width = 3;
    glout.set_mesh_style(axes, look);
    glout.label(2.1f, 0, 0, "x");
    glout.label(0, 2.1f, 0, "y");
    glout.label(0, 0, 2.1f, "z");
    return axes;
}

int main() {
    glout.open(800, 600);
    glout.background(1, 1, 1);
    add_surface(80);
    add_cloud();
    add_axes();
    glout.standard_view(view_three_quarter);  // every mesh fitted in the window
    glout.show();
    return 0;
}
