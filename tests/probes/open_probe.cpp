// A small program for the exit-path tests, run as a child process.
//
//   tavro_open_probe open        hands the canvas a mesh, opens a 64 x 48 window, returns 0
//   tavro_open_probe timer-fail  makes SDL refuse to start a thread, then asks for a timer
//
// It prints "main ran" first thing in main. It also reports, on stderr, the moment SDL_Quit
// runs and how many of the canvas's mesh arrays are still allocated then, so the tests
// can see that the canvas is destroyed before SDL shuts down.
#include <OpenGL_lib.h>

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// The mesh has this many points; its position and colour arrays are the only blocks of
// kMeshBytes in the process, which is how they are recognised when freed.
constexpr std::size_t kMeshPoints = 7919;
constexpr std::size_t kMeshBytes = kMeshPoints * 3 * sizeof(float);

// The live blocks of kMeshBytes. Atomic: other threads (SDL's, the GL driver's) allocate
// and free too.
std::atomic<void*> mesh_blocks[8];

void note_allocated(void* p) {
    for (auto& b : mesh_blocks) {
        void* empty = nullptr;
        if (b.compare_exchange_strong(empty, p)) return;
    }
}

void note_freed(void* p) {
    for (auto& b : mesh_blocks) {
        void* mine = p;
        b.compare_exchange_strong(mine, nullptr);
    }
}

int mesh_blocks_alive() {
    int n = 0;
    for (auto& b : mesh_blocks) n += b.load() != nullptr;
    return n;
}

void run_open() {
    std::vector<float> positions(kMeshPoints * 3, 0.5f);
    std::vector<float> colours(kMeshPoints * 3, 1.0f);
    // Moved in, so the canvas's own copies are the only mesh blocks left afterwards.
    tavro::glout.setVertices(std::move(positions), std::move(colours), {}, tavro::DRAW_POINTS);
    tavro::glout.open(64, 48);
    std::printf("opened\n");
}

// Set by the timer-fail mode: from then on SDL refuses to start a thread.
bool refuse_threads = false;

void run_timer_fail() {
    refuse_threads = true;
    tavro::glout.timer(100);
    std::printf("went on\n");
}

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    if (size == kMeshBytes) note_allocated(p);
    return p;
}

void operator delete(void* p) noexcept {
    note_freed(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

extern "C" void SDL_Quit(void) {
    using quit_fn = void (*)(void);
    static quit_fn real = reinterpret_cast<quit_fn>(dlsym(RTLD_NEXT, "SDL_Quit"));
    std::fprintf(stderr, "SDL_Quit with %d mesh arrays allocated\n", mesh_blocks_alive());
    if (real) real();
}

extern "C" SDL_Thread* SDL_CreateThread(int (*fn)(void*), void* data) {
    using create_fn = SDL_Thread* (*)(int (*)(void*), void*);
    static create_fn real = reinterpret_cast<create_fn>(dlsym(RTLD_NEXT, "SDL_CreateThread"));
    if (refuse_threads || !real) {
        SDL_SetError("the probe refuses to start a thread");
        return nullptr;
    }
    return real(fn, data);
}

int main(int argc, char** argv) {
    std::printf("main ran\n");
    std::fflush(stdout);
    if (argc == 2 && std::strcmp(argv[1], "open") == 0) {
        run_open();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "timer-fail") == 0) {
        run_timer_fail();
        return 0;
    }
    std::fprintf(stderr, "usage: %s open|timer-fail\n", argv[0]);
    return 2;
}
