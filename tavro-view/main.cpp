// tavro-view: shows mesh files in the library's viewer (installed with the library), each
// file a mesh of the scene, or writes what the viewer would show to a PNG file; with
// --watch it shows the files again whenever one of them is rewritten.
// Usage: tavro-view [OPTIONS] FILE... | --help | --version
// Options colour the meshes by a coordinate or by a PLY file's vertex property through a
// colour map (tavro_colormap.h), add arrows and a grid, or ask for a picture instead of
// the window. A file or an option that cannot be used gets one line on stderr and exit
// status 2; a file with more than it announces, or with parts that are left out or passed
// over, is shown after one warning line on stderr for each kind of thing.
// The command line is read in options.cpp (its help in help.cpp), the files in files.cpp,
// and scene.cpp makes them the meshes of the scene.
#include <OpenGL_lib.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "file_watch.h"
#include "files.h"
#include "options.h"
#include "scene.h"

using namespace tavro;
using namespace tavro_view;

namespace {

// The files that -o may have made, for end_on_signal: the picture's temporary file (the
// library writes FILE.part, then renames it to FILE) and the picture, with what was at
// the picture's name before (a file of the user's stays until the new picture replaces
// it). Plain data, for the handler may only make async-signal-safe calls.
struct PictureFiles {
    char part[4096];
    char picture[4096];
    bool existed;
    struct stat before;
};
PictureFiles picture_files;

extern "C" void end_on_signal(int signal_number) {
    const PictureFiles& f = picture_files;
    unlink(f.part);
    struct stat now;
    if (stat(f.picture, &now) == 0 && (!f.existed || now.st_ino != f.before.st_ino || now.st_dev != f.before.st_dev))
        unlink(f.picture);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// SIGINT and SIGTERM end -o at once, whenever they come, with no file left (a picture
// already written is removed again) and the status of a process that the signal ended
// (130 and 143 in the shell). SDL's own handlers, which this replaces, only queue a quit
// event, and nothing reads events while the picture is made.
void end_on_signals(const std::string& output) {
    PictureFiles& f = picture_files;
    std::snprintf(f.part, sizeof f.part, "%s.part", output.c_str());
    std::snprintf(f.picture, sizeof f.picture, "%s", output.c_str());
    f.existed = stat(f.picture, &f.before) == 0;
    struct sigaction action = {};
    action.sa_handler = end_on_signal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The first view: the standard view asked for; else the model turned as asked
// (rotate_abs_OC before this). Either is fitted as tightly as fit_view() fits (the side
// that limits it fills 90 % of the picture), and show() keeps it. Then --wireframe as the
// key w gives it, so that the key switches back to filled triangles; the viewer takes
// this view as the one its key 0 goes back to.
void place_first_view(const Options& o) {
    if (o.view)
        glout.standard_view(*o.view);
    else
        glout.fit_view();
    if (!o.wireframe) return;
    event w = {};
    w.type = ev_key;
    w.keycode = 'w';
    glout.keyEventHandler(w);
}

// Writes the picture the window would first show; the status.
int write_picture(const Options& o) {
    glout.lighting(o.lighting);
    return glout.screenshot(o.output) ? 0 : 1;
}

// Reads the files and hands them to the scene; false after a fault, said in one line.
bool show_files(const Options& o, Scene& scene) {
    std::optional<std::vector<File>> files = load(o);
    if (!files) return false;
    const std::vector<std::string> info = o.info ? info_lines(*files) : std::vector<std::string>{};
    scene.show(std::move(*files), info);
    return true;
}

// The window until it is closed, in show(): the library's navigation and keys, one
// frame once no more input waits; F1 to F9 hide and show files. An ev_user record (with
// --watch, a FileWatch posts one after each change of its file) shows the files again in
// the view the user has made; a file that cannot be read is said in one line and the
// last meshes stay.
void run_window(const Options& o, Scene& scene) {
    const auto other = [&](const event& ev) {
        if (ev.type == ev_user)
            show_files(o, scene);
        else
            scene.switch_file(ev);
    };
    glout.help_keys(own_keys());
    glout.show([&scene](pick_result& p) { scene.to_file(p); }, other);
}

// Tells the reader that a watched file has changed.
void post_change() {
    event ev = {};
    ev.type = ev_user;
    glout.post_event(ev);
}

// With --watch, one FileWatch for each file, from before the first read: no change is
// missed. False after a folder that cannot be watched, said in one line.
bool watch_files(const Options& o, std::vector<std::unique_ptr<FileWatch>>& watches) {
    for (const std::string& path : o.files) {
        auto made = or_one_line([&path] { return std::make_unique<FileWatch>(path, post_change); });
        if (!made) return false;
        watches.push_back(std::move(*made));
    }
    return true;
}

// The window's title: the files' names.
std::string title_of(const std::vector<std::string>& files) {
    std::string names;
    for (const std::string& f : files) names += (names.empty() ? "" : ", ") + std::filesystem::path(f).filename().string();
    return names + " - tavro-view";
}

// Opens the window, or the canvas of a picture, as the options ask.
void open_canvas(const Options& o) {
    glout.title(title_of(o.files));
    glout.background(o.background[0], o.background[1], o.background[2], o.transparent ? 0 : 1);
    const bool smooth = o.smooth_edges.value_or(!o.output.empty());
    glout.overlay_scale(o.font_scale);
    // The light at the eye: a surface facing the viewer shows its colour exactly, so
    // colours by value match the colour bar; surfaces turned away darken down to kAmbient.
    constexpr float kAmbient = 0.3f;
    glout.light(light_at_eye, kAmbient);
    glout.specular(o.specular);
    if (o.output.empty()) {
        glout.smooth_edges(smooth);  // before open(): the window is made with samples
        glout.open(o.width, o.height);
    } else {
        // No window to flash by, and none with samples: the picture is drawn apart with
        // samples of its own, and a window's would take 4 times its memory for nothing.
        glout.open_offscreen(o.width, o.height);
        glout.smooth_edges(smooth);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        print_help();
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "tavro-view " << TAVRO_VERSION_MAJOR << '.' << TAVRO_VERSION_MINOR << '.' << TAVRO_VERSION_PATCH
                  << '\n';
        return 0;
    }
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    glout.error_prefix("tavro-view: ");
    const std::optional<Options> options = or_one_line([&args] { return parse_arguments(args); });
    if (!options) return 2;
    std::vector<std::unique_ptr<FileWatch>> watches;
    if (options->watch && !watch_files(*options, watches)) return 2;
    // From before the files are read: a signal that came while SDL's own handlers stood
    // would only queue a quit event, which nothing reads during -o.
    if (!options->output.empty()) end_on_signals(options->output);
    std::optional<std::vector<File>> files = load(*options);
    if (!files) return 2;

    open_canvas(*options);
    if (options->info) std::cout << "renderer " << glout.renderer() << std::endl;
    glout.setPointSize(point_size_for(cloud_points(*files), options->width, options->height));
    glout.smooth_shading(options->smooth);
    const std::vector<std::string> info = options->info ? info_lines(*files) : std::vector<std::string>{};
    Scene scene(options->axes, options->grid, options->up);
    scene.show(std::move(*files), info);
    glout.rotate_abs_OC(options->turn[0], options->turn[1], options->turn[2]);
    place_first_view(*options);
    if (!options->output.empty()) return write_picture(*options);
    run_window(*options, scene);
    return 0;
}
