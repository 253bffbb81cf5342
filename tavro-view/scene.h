// tavro-view's scene: each file a mesh of the canvas's scene, all of them placed by one
// transform, so that they keep where they lie to one another; beside them the arrows and
// the grid of --axes and --grid; the keys that hide and show files, and the pick key's
// points given back in the files' own coordinates with the name of what was picked.
#pragma once

#include <OpenGL_lib.h>
#include <tavro_meshfile.h>

#include <string>
#include <vector>

#include "files.h"

namespace tavro_view {

// Pixels across each point of clouds of `points` in all, in a window of width x height:
// a quarter of the window's smaller side shared out over a row of sqrt(points) points,
// from 1 to 8. A handful of points shows clearly, and the points of a dense scan do not
// run into one another.
float point_size_for(std::size_t points, int width, int height);

// The vertices of the files that are point clouds, for point_size_for().
std::size_t cloud_points(const std::vector<File>& files);

class Scene {
public:
    // `up`: the files' axis that points up (0, 1 or 2 for x, y or z), which the scene
    // turns to its y: the turns, the standard views and the grid take it as up.
    Scene(bool axes, bool grid, int up) : axes_wanted_(axes), grid_wanted_(grid), up_(up) {}

    // Hands the files to the canvas as meshes of its scene, in place of the ones shown
    // before (a file keeps being hidden or shown, by its place), their arrays moved in:
    // points at the canvas's point size, triangles smooth as the canvas's shading is.
    // All of them, with the arrows and grid, are placed by one transform: the middle of
    // their box at the origin, the farthest vertex 2 units from it (one file alone as
    // meshfile::fit_in_sphere() places it) and the axis `up` turned to the scene's y.
    // `info` (the --info lines; empty for none) goes to the bottom-left corner, as many
    // lines as fit in the window's lower half: where they do not all fit, the last line
    // that fits says how many are left out ("and 28 more files").
    // Expects: the canvas open, for the text's margin and the window's height.
    void show(std::vector<File> files, const std::vector<std::string>& info);

    // For the pick key: the point back in the file's own coordinates; prints the line that
    // names what it belongs to ("file NAME" when several files are shown, "axes", "grid")
    // before the point's line, which then has no mesh number.
    void to_file(tavro::pick_result& p) const;

    // F1 to F9 hide or show the first to the ninth file; other records change nothing.
    void switch_file(const tavro::event& ev) const;

private:
    struct Shown {
        std::string path;
        tavro::mesh_id id;
    };
    std::vector<bool> shown_now(std::size_t files) const;  // each file's, by its place
    void forget();                                         // takes the meshes out of the scene
    std::string name_of(tavro::mesh_id id) const;          // the pick key's line, or none

    bool axes_wanted_, grid_wanted_;
    int up_;
    std::vector<Shown> files_;
    tavro::mesh_id axes_ = 0, grid_ = 0;
    tavro::meshfile::Placement placed_ = {{0, 0, 0}, 1};
};

}  // namespace tavro_view
