#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

namespace blockfall::server {

// Memory that the large request bodies (uploads with a run) of all
// connections may take at once. Each connection is held to its own limit,
// but a crowd of them each sending a run's worth would otherwise take
// gigabytes; past the budget an upload is refused before its body is read.
class BodyBudget : public std::enable_shared_from_this<BodyBudget> {
public:
    static constexpr std::size_t DEFAULT_BYTES = std::size_t{64} << 20;

    // Held while a body is read and its request answered; giving it back
    // frees its bytes.
    class Reservation {
    public:
        Reservation(std::shared_ptr<BodyBudget> budget, std::size_t bytes);
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

    private:
        std::shared_ptr<BodyBudget> budget;
        std::size_t bytes;
    };

    static std::shared_ptr<BodyBudget> Make(std::size_t bytes);

    // DEFAULT_BYTES, or less where a sixteenth of the machine's memory (or
    // of this process's address space limit) is less, but room for a few
    // of the largest bodies.
    static std::size_t DefaultBytes(std::size_t largestBody);

    // bytes of the budget, or null when they would take it past its size.
    // Safe from any thread.
    std::unique_ptr<Reservation> Take(std::size_t bytes);

    std::size_t Held() const;
    std::size_t Size() const { return size; }

private:
    explicit BodyBudget(std::size_t bytes);
    void Give(std::size_t bytes);

    const std::size_t size;
    mutable std::mutex mutex;
    std::size_t held = 0;
};

}  // namespace blockfall::server
