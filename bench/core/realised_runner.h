#pragma once
// The realised advance worked out away from the thread that asks for it, so
// that a page never waits: the latest request wins. A request made while
// another is being worked out stops that work and replaces any that waits;
// only the result of the latest request is delivered, and none after the
// runner is gone.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "bench/core/realised_advance.h"

namespace bench {

// Filled by whoever shows the figures (the curve page, a test). Called on the
// runner's own thread, with the number Request gave; it must hand the result
// on and return: never wait for the thread that makes requests, nor make one.
class RealisedAdvancePort {
public:
    virtual ~RealisedAdvancePort() = default;
    virtual void Delivered(std::uint64_t request, const platform::Expected<RealisedAdvance>& result) = 0;
};

class RealisedAdvanceRunner {
public:
    // The assembler as RealisedAdvanceCalculator takes it.
    RealisedAdvanceRunner(RealisedAdvancePort& port, std::optional<std::filesystem::path> assembler);
    // Stops the work under way (an assembly is ended, a run stops before its
    // next speed) and waits for the thread; the port hears nothing after.
    ~RealisedAdvanceRunner();
    RealisedAdvanceRunner(const RealisedAdvanceRunner&) = delete;
    RealisedAdvanceRunner& operator=(const RealisedAdvanceRunner&) = delete;

    // Queues a request and returns its number, which grows with every call.
    std::uint64_t Request(const RealisedRequest& request);

private:
    void Work();
    // Whether the work on request `number` has been overtaken.
    bool Superseded(std::uint64_t number) const;

    RealisedAdvancePort& m_port;
    RealisedAdvanceCalculator m_calculator;  // used on the runner's thread only
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<RealisedRequest> m_waiting;  // guarded by m_mutex, like the two below
    std::uint64_t m_latest = 0;
    bool m_ending = false;
    std::thread m_thread;  // last: starts once everything above is ready
};

}  // namespace bench
