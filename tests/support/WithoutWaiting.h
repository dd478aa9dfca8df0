#pragma once
// For tests of files that may be named pipes: whether a call that opens
// `path` returns at once instead of waiting for the pipe's other end.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

// Runs `call` on its own thread; true when it returned within five seconds.
// A call stuck on the pipe is let go by opening both ends, so the test can
// go on and report it.
inline bool ReturnsWithoutWaiting(const std::string& path, const std::function<void()>& call) {
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread worker([&] {
        call();
        done.set_value();
    });
    bool quick = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!quick) {
        int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        finished.wait();
        if (reader >= 0) ::close(reader);
        if (writer >= 0) ::close(writer);
    }
    worker.join();
    return quick;
}
