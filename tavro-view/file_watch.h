// tavro-view's --watch: a thread that sleeps until a file is written, removed or replaced,
// waits until the writing has stopped for a moment, and then says so.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace tavro_view {

class FileWatch {
public:
    // How long the file must stay unchanged before `changed` is called: a writer that
    // pauses for less between its pieces is waited for.
    static constexpr int kQuietMs = 150;

    // Starts watching `path`'s folder for changes to `path`'s name (written and closed,
    // created, removed, renamed to or from it). After each change, once the name has seen
    // no change for kQuietMs, `changed` is called on the watching thread if a file of that
    // name exists (a removed file is waited for until it is written again). Between
    // changes the thread sleeps in the kernel and costs no wake-up.
    // Throws std::runtime_error ("cannot watch FOLDER: reason") if the folder cannot be watched.
    FileWatch(const std::string& path, std::function<void()> changed);
    // Stops the thread and waits for it.
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

private:
    enum class Wake { change, other, quiet, stop };
    Wake wait(int timeout_ms);  // poll() on the two descriptors, and what woke it
    bool read_changes();        // true if a waiting change is to the watched name
    void run();

    std::string path_, name_;
    std::function<void()> changed_;
    int changes_ = -1;  // the inotify descriptor
    int stop_ = -1;     // an eventfd, written once to end the thread
    std::thread thread_;
};

}  // namespace tavro_view
