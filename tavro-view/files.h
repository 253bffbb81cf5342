// tavro-view's files: read in the order given, coloured as the options ask, their
// warnings said; and the --info lines that tell what they hold.
#pragma once

#include <tavro_meshfile.h>

#include <optional>
#include <string>
#include <vector>

#include "options.h"

namespace tavro_view {

// A file as read and coloured, until its arrays are handed to the canvas.
struct File {
    std::string path;  // as the command line gives it
    tavro::meshfile::Mesh mesh;
};

// Reads o.files in their order and colours them as o.colouring asks (and sets the colour
// bar of a colouring by a value); then says each file's warnings on stderr. Nothing after
// the first fault, which is said in one line (a missing second file as a missing first).
// Colours: a file's own, or by height (along o.up) through turbo when it has none; of
// several files, one without colours gets one colour of the palette, by its place on the
// command line;
// --colour-by (or --map, --range, which colour by height) colours every file that has the
// value through one range over all of them, and a file without it keeps its colours after
// one warning line.
std::optional<std::vector<File>> load(const Options& o);

// The --info lines, one per file: its name and what is drawn of it ("torus.obj    1,152
// vertices, 2,304 triangles").
std::vector<std::string> info_lines(const std::vector<File>& files);

// `n` with its digits grouped in threes ("12,345") and the noun for that many.
std::string count_of(std::size_t n, const char* one, const char* many);

}  // namespace tavro_view
