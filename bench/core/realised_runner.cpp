#include "bench/core/realised_runner.h"

namespace bench {

RealisedAdvanceRunner::RealisedAdvanceRunner(RealisedAdvancePort& port, std::optional<std::filesystem::path> assembler)
    : m_port(port), m_calculator(std::move(assembler)), m_thread([this] { Work(); })
{
}

RealisedAdvanceRunner::~RealisedAdvanceRunner()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

std::uint64_t RealisedAdvanceRunner::Request(const RealisedRequest& request)
{
    std::uint64_t number = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = request;
        number = ++m_latest;
    }
    m_wake.notify_one();
    return number;
}

bool RealisedAdvanceRunner::Superseded(std::uint64_t number) const
{
    const std::lock_guard lock(m_mutex);
    return m_ending || m_latest != number;
}

void RealisedAdvanceRunner::Work()
{
    for (;;) {
        RealisedRequest request;
        std::uint64_t number = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_ending || m_waiting; });
            if (m_ending)
                return;
            request = *m_waiting;
            m_waiting.reset();
            number = m_latest;
        }
        const platform::Expected<RealisedAdvance> result =
            m_calculator.Compute(request, [this, number] { return Superseded(number); });
        // Delivered under the lock, so that no result of an overtaken request
        // arrives once Request has returned a newer number, nor any once the
        // destructor has begun.
        const std::lock_guard lock(m_mutex);
        if (!m_ending && m_latest == number)
            m_port.Delivered(number, result);
    }
}

}  // namespace bench
