/*
 * Counts bytes against a fixed size under one mutex: Take adds to held and hands out a
 * Reservation, whose destructor subtracts the same number through Give. The Reservation shares
 * ownership of the budget, so the budget outlives the last one.
 */
#include "BodyBudget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace blockfall::server {

BodyBudget::Reservation::Reservation(std::shared_ptr<BodyBudget> budget, std::size_t bytes)
    : budget(std::move(budget)), bytes(bytes) {}

BodyBudget::Reservation::~Reservation() { budget->Give(bytes); }

std::shared_ptr<BodyBudget> BodyBudget::Make(std::size_t bytes) { return std::shared_ptr<BodyBudget>(new BodyBudget(bytes)); }

std::size_t BodyBudget::DefaultBytes(std::size_t largestBody) {
    std::size_t bytes = DEFAULT_BYTES;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // Dividing before multiplying keeps the product in range: 131072 pages of 4096 bytes give 8192
    // * 4096, 32 MiB, which is below the default.
    if (pages > 0 && pageSize > 0)
        bytes = std::min(bytes, static_cast<std::size_t>(pages) / 16 * static_cast<std::size_t>(pageSize));
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        bytes = std::min(bytes, static_cast<std::size_t>(space.rlim_cur / 16));
    }
    return std::max(bytes, 4 * largestBody);
}

BodyBudget::BodyBudget(std::size_t bytes) : size(bytes) {}

std::unique_ptr<BodyBudget::Reservation> BodyBudget::Take(std::size_t bytes) {
    {
        std::lock_guard lock(mutex);
        // held never exceeds size, so the subtraction cannot wrap, whereas held + bytes could.
        if (bytes > size - held) return nullptr;
        held += bytes;
    }
    return std::make_unique<Reservation>(shared_from_this(), bytes);
}

std::size_t BodyBudget::Held() const {
    std::lock_guard lock(mutex);
    return held;
}

void BodyBudget::Give(std::size_t bytes) {
    std::lock_guard lock(mutex);
    held -= bytes;
}

}  // namespace blockfall::server
