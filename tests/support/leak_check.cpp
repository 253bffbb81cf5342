// Under LeakSanitizer: the leak check of a test program runs just before SDL shuts down.
// SDL's shutdown closes the X display, and Mesa then unloads its OpenGL driver; a check
// at exit, after that, shows the driver's lifetime allocations as leaks from code with no
// module name, which no suppression can match. Checked while the driver is loaded, the
// report still lists every block that our code lost (scripts/stages/20-sanitize.sh turns
// the check at exit off).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRO_TEST_LSAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TAVRO_TEST_LSAN 1
#endif

#ifdef TAVRO_TEST_LSAN
#include <OpenGL_lib.h>
#include <sanitizer/lsan_interface.h>

#include <cstdlib>

namespace {

void check_leaks() { __lsan_do_leak_check(); }

// The canvas registers SDL's shutdown at exit when it is made; registered after that,
// check_leaks runs before it.
[[maybe_unused]] const bool registered = (tavro::GLcanvas::instance(), std::atexit(check_leaks) == 0);

}  // namespace
#endif
