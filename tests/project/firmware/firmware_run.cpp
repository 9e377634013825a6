#include "tests/project/firmware/firmware_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace project;

namespace fwtest {

UnitBench::UnitBench(const WizardSettings& settings, const TestCurves& curves, std::uint8_t ramFill,
                     FirmwareVersion version)
    : UnitBench(AssembleFirmware(settings, curves, version), settings, ramFill)
{
}

UnitBench::UnitBench(const AssembledFirmware& fw, const WizardSettings& settings, std::uint8_t ramFill)
    : m_fw(fw), m_pic(m_fw.words, settings.McuType == 0 ? Chip::Pic16F84 : Chip::Pic16F628, ramFill),
      m_metal(settings.ModulatorType == 0), m_mainLoop(static_cast<std::uint16_t>(m_fw.Symbol("_MainLoop"))),
      m_ports(static_cast<std::uint16_t>(m_fw.Symbol("Ports")))
{
    EXPECT_EQ(m_fw.assemblerStatus, 0) << m_fw.assemblerOutput;
    SetElement(false);
    m_pic.onInterrupt = [this](std::uint64_t tick) {
        m_tickStart.push_back(m_pic.Cycles());
        m_passesAtTick.push_back(m_pic.Executions(m_mainLoop));
        m_portsAtTick.push_back(m_pic.File(m_ports));
        if (element)
            SetElement(element(tick));
    };
}

UnitBench::~UnitBench()
{
    EXPECT_EQ(m_pic.LostOverflows(), 0u);
    EXPECT_EQ(m_pic.WatchdogResets(), 0u);
    EXPECT_LE(m_pic.MaxStackDepth(), 3);
    EXPECT_LE(LongestCoilAgreement(), 1u);
}

std::uint64_t UnitBench::LongestCoilAgreement() const
{
    bool levels[2] = {true, true};
    bool driven = false;
    std::uint64_t since = 0, longest = 0;
    for (const PinChange& c : m_pic.PinChanges()) {
        if (c.port != Port::B || (c.bit != kCoilPin && c.bit != kCoilNPin))
            continue;
        const bool agreed = driven && levels[0] == levels[1];
        levels[c.bit == kCoilPin ? 0 : 1] = c.level;
        driven = true;
        if (levels[0] == levels[1] && !agreed)
            since = c.cycle;
        if (levels[0] != levels[1] && agreed)
            longest = std::max(longest, c.cycle - since);
    }
    if (driven && levels[0] == levels[1])
        longest = std::max(longest, m_pic.Cycles() - since);
    return longest;
}

void UnitBench::RunTicks(std::uint64_t count)
{
    const std::uint64_t target = m_pic.InterruptCount() + count;
    const std::uint64_t limit = m_pic.Cycles() + count * 200 + 1000;
    // Ticks keep to a grid of 60 cycles (a late one is followed by an early
    // one), so a run of n - 4 ticks' cycles takes fewer than n ticks; the
    // last few go instruction by instruction to stop exactly.
    constexpr std::uint64_t kSlack = 4;
    while (m_pic.InterruptCount() + kSlack < target && m_pic.Cycles() < limit)
        m_pic.RunUntil(std::min(limit, m_pic.Cycles() + (target - m_pic.InterruptCount() - kSlack) * kTickCycles));
    while (m_pic.InterruptCount() <= target && m_pic.Cycles() < limit)
        m_pic.Step();
}

long UnitBench::TickAt(std::uint64_t cycle) const
{
    return static_cast<long>(std::upper_bound(m_tickStart.begin(), m_tickStart.end(), cycle) - m_tickStart.begin()) - 1;
}

TickChanges UnitBench::Changes(Port port, int pin) const
{
    TickChanges out;
    for (const PinChange& c : m_pic.PinChanges())
        if (c.port == port && c.bit == pin && TickAt(c.cycle) >= 0)
            out.emplace_back(TickAt(c.cycle), c.level);
    return out;
}

std::vector<PinChange> UnitBench::CoilEdges() const
{
    std::vector<PinChange> out;
    for (const PinChange& c : m_pic.PinChanges())
        if (c.port == Port::B && c.bit == kCoilPin)
            out.push_back(c);
    return out;
}

long UnitBench::ActiveFromTick(int pin, long from) const
{
    for (long t = from; t < static_cast<long>(m_portsAtTick.size()); ++t)
        if (!((m_portsAtTick[t] >> pin) & 1))
            return t;
    return -1;
}

std::vector<Passage> Steady(int in, int out, int count)
{
    return std::vector<Passage>(count, Passage{in, out});
}

Schedule Rotate(std::uint64_t start, const std::vector<Passage>& passages)
{
    Schedule s;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    std::uint64_t t = start;
    for (const Passage& p : passages) {
        s.rawIn.push_back(t);
        spans.emplace_back(t, t + p.in);
        t += p.in + p.out;
    }
    s.end = t;
    s.element = [spans](std::uint64_t tick) {
        const auto after = std::upper_bound(spans.begin(), spans.end(), tick,
                                            [](std::uint64_t t, const auto& span) { return t < span.first; });
        return after != spans.begin() && tick < std::prev(after)->second;
    };
    return s;
}

// The entry is taken over at the third tick of the new level and switches the
// coil on; the count is the number of ticks after the entry tick while inside
// (at most 239); the spark falls at entry + the spark value + the version's
// ticks after the value when that value is not 0 and that tick is not beyond
// the count, otherwise at the exit, the value being the one SparkValue gives
// from the two passages before; after the exit the coil comes on again after
// count + spark value (239 for 0) ticks, 256 more when the low byte of that
// sum is 0, unless the next entry comes first.
TickChanges ExpectedCoil(std::uint64_t start, const std::vector<Passage>& passages, const SparkTable& table,
                         FirmwareVersion version)
{
    const int afterValue = SparkTicksAfterValue(version);
    TickChanges out;
    auto change = [&](long tick, bool level) {
        if (out.empty() ? level : out.back().second != level)
            out.emplace_back(tick, level);
    };
    int sparkTime = 0, lastCount = 0;
    std::optional<long> pendingOn;
    long t = static_cast<long>(start);
    for (const Passage& p : passages) {
        const long entry = t + kFilterTicks - 1;
        const long exit = entry + p.in;
        if (pendingOn && *pendingOn < entry)
            change(*pendingOn, true);
        change(entry, true);
        const int count = std::min(p.in - 1, kCountLimit);
        const bool timed = sparkTime != 0 && sparkTime + afterValue <= count;
        change(timed ? entry + sparkTime + afterValue : exit, false);
        const int delay = count + (sparkTime == 0 ? kCountLimit : sparkTime);
        pendingOn = exit + delay + ((delay & 0xFF) == 0 ? 256 : 0);
        sparkTime = SparkValue(table, count, lastCount, version);
        lastCount = count;
        t += p.in + p.out;
    }
    if (pendingOn && *pendingOn < t)
        change(*pendingOn, true);  // before the run ends
    return out;
}

std::vector<long> SparkTicks(const TickChanges& coil)
{
    std::vector<long> out;
    for (const auto& [tick, level] : coil)
        if (!level)
            out.push_back(tick);
    return out;
}

}  // namespace fwtest
