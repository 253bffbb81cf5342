/*
 * Watches one file name through inotify on its folder and calls a callback once a burst of changes
 * has died down. Watching the folder instead of the file itself means that a file replaced by a
 * rename, or not there yet, is still noticed. The constructor opens both descriptors before it
 * starts the thread. On that thread run() loops over wait(), which polls the two and leaves the
 * sorting of events to read_changes(). The destructor writes the eventfd, joins the thread and
 * only then closes the descriptors the thread was using.
 */
#include "file_watch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <exception>
#include <stdexcept>

namespace tavro_view {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kChanges =
    IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;

// The folder that holds `path` ("." for a bare name).
std::string folder_of(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

}  // namespace

FileWatch::FileWatch(const std::string& path, std::function<void()> changed)
    : path_(path), name_(std::filesystem::path(path).filename().string()), changed_(std::move(changed)) {
    const std::string folder = folder_of(path);
    changes_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    stop_ = eventfd(0, EFD_CLOEXEC);
    if (changes_ < 0 || stop_ < 0 || inotify_add_watch(changes_, folder.c_str(), kChanges) < 0) {
        // The text is taken before the close() calls below, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        if (changes_ >= 0) close(changes_);
        if (stop_ >= 0) close(stop_);
        throw std::runtime_error("cannot watch " + folder + ": " + reason);
    }
    thread_ = std::thread([this] { run(); });
    pthread_setname_np(thread_.native_handle(), "tavro-watch");  // for ps and /proc
}

FileWatch::~FileWatch() {
    const std::uint64_t one = 1;
    if (write(stop_, &one, sizeof one) != sizeof one) std::terminate();  // cannot fail on an eventfd
    thread_.join();
    close(changes_);
    close(stop_);
}

bool FileWatch::read_changes() {
    // One read a wake-up: a folder whose other files change all the time cannot keep the
    // thread reading (the rest waits for the next poll()).
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = read(changes_, buffer, sizeof buffer);
    bool ours = false;
    // Records vary in length: a header, then len bytes of name. A failed read (n is -1) counts as
    // zero bytes. A queue overflow counts as ours, since the lost events may have been.
    for (const char* at = buffer; at < buffer + std::max<ssize_t>(n, 0);) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        ours = ours || (e->mask & IN_Q_OVERFLOW) || (e->len > 0 && name_ == e->name);
        at += sizeof(inotify_event) + e->len;
    }
    return ours;
}

FileWatch::Wake FileWatch::wait(int timeout_ms) {
    pollfd fds[2] = {{changes_, POLLIN, 0}, {stop_, POLLIN, 0}};
    const int ready = poll(fds, 2, timeout_ms);
    if (ready < 0) return errno == EINTR ? Wake::other : Wake::stop;
    if (fds[1].revents) return Wake::stop;
    if (ready == 0) return Wake::quiet;
    return read_changes() ? Wake::change : Wake::other;
}

void FileWatch::run() {
    for (;;) {
        Wake wake = wait(-1);
        if (wake == Wake::stop) return;
        if (wake != Wake::change) continue;
        // A change: wait until the name has seen none for kQuietMs.
        Clock::time_point last = Clock::now();
        for (;;) {
            // Counted from the last change to our name, so other files' events do not prolong the
            // wait: changes at 0 and 100 ms end it at about 250 ms.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                last + std::chrono::milliseconds(kQuietMs) - Clock::now());
            if (left.count() <= 0) break;
            wake = wait(static_cast<int>(left.count()));
            if (wake == Wake::stop) return;
            if (wake == Wake::change) last = Clock::now();
        }
        std::error_code ec;
        if (std::filesystem::is_regular_file(path_, ec)) changed_();
    }
}

}  // namespace tavro_view
