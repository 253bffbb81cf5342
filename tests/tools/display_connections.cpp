// Records a process's connections to its X display, for the start-up tests. Loaded with
// LD_PRELOAD, it sees every connect() to an X server's local socket (/tmp/.X11-unix/X<N>,
// abstract or not) and every close() of such a socket, and appends one word a line to
// the file named by TAVRO_DISPLAY_LOG for each connection made:
//   first   no display connection of the process came before it
//   beside  others of the process were open
//   again   others were open before, but all of them were closed
// An X server that resets when its last client leaves can be resetting at an "again",
// and refuse it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr int kFdLimit = 4096;  // display sockets at or above this descriptor are not followed

std::mutex guard;
bool display_fd[kFdLimit];  // the descriptors that are display connections now
int open_count = 0;
bool any_before = false;

int real_close(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
    return real(fd);
}

bool is_display_socket(const sockaddr* address, socklen_t length) {
    if (!address || address->sa_family != AF_UNIX) return false;
    const auto* unix_address = reinterpret_cast<const sockaddr_un*>(address);
    const char* path = unix_address->sun_path;
    const std::size_t header = offsetof(sockaddr_un, sun_path);
    std::size_t path_length = length > header ? length - header : 0;
    if (path_length > 0 && path[0] == '\0') {  // an abstract socket
        ++path;
        --path_length;
    }
    static const char kPrefix[] = "/tmp/.X11-unix/X";
    const std::size_t prefix_length = sizeof kPrefix - 1;
    return path_length > prefix_length && std::memcmp(path, kPrefix, prefix_length) == 0;
}

void log_word(const char* word) {
    const char* file = std::getenv("TAVRO_DISPLAY_LOG");
    if (!file) return;
    const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::size_t length = std::strlen(word);
    const bool written = write(fd, word, length) == static_cast<ssize_t>(length) && write(fd, "\n", 1) == 1;
    real_close(fd);
    if (!written) std::abort();  // a lost line would hide a connection from the test
}

void note_connection(int fd) {
    const std::lock_guard<std::mutex> lock(guard);
    log_word(open_count > 0 ? "beside" : any_before ? "again" : "first");
    any_before = true;
    if (fd < kFdLimit && !display_fd[fd]) {
        display_fd[fd] = true;
        ++open_count;
    }
}

void note_close(int fd) {
    const std::lock_guard<std::mutex> lock(guard);
    if (fd >= 0 && fd < kFdLimit && display_fd[fd]) {
        display_fd[fd] = false;
        --open_count;
    }
}

}  // namespace

extern "C" int connect(int fd, const sockaddr* address, socklen_t length) {
    static const auto real = reinterpret_cast<int (*)(int, const sockaddr*, socklen_t)>(dlsym(RTLD_NEXT, "connect"));
    const int result = real(fd, address, length);
    if (result == 0 && is_display_socket(address, length)) note_connection(fd);
    return result;
}

extern "C" int close(int fd) {
    note_close(fd);
    return real_close(fd);
}
