#include "bench/core/engine_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/format.h"

namespace bench {
std::string EngineText(const EngineLayout& layout)
{
    return platform::Format("%s, цилиндров: %i, искра каждые %.0f°",
                            layout.strokes == 2 ? "двухтактный" : "четырёхтактный", layout.cylinders,
                            layout.PassageDegrees());
}

double Passage::SpeedAt(double time) const
{
    if (rate == 0 || rateUntil <= rateFrom)
        return rpm;
    auto ramped = [&](double t) { return std::clamp(t, rateFrom, rateUntil); };
    return rpm + rate * (ramped(time) - ramped(entry)) / 1e6;
}

double Passage::DegreesBetween(double from, double to) const
{
    if (rate == 0 || rateUntil <= rateFrom)
        return (to - from) * DegreesPerMicrosecond(rpm);
    // The speed is linear between its corners, so each piece's mean speed is
    // that of its ends.
    double degrees = 0, at = from;
    for (const double corner : {rateFrom, rateUntil, to}) {
        const double until = std::clamp(corner, at, to);
        degrees += (until - at) * DegreesPerMicrosecond((SpeedAt(at) + SpeedAt(until)) / 2);
        at = until;
    }
    return degrees;
}

double Passage::TimeWhenTurned(double degrees) const
{
    if (rate == 0 || rateUntil <= rateFrom)
        return entry + degrees / DegreesPerMicrosecond(rpm);
    double at = entry;
    for (const double corner : {rateFrom, rateUntil, std::numeric_limits<double>::infinity()}) {
        if (corner <= at)
            continue;
        const double speed = SpeedAt(at);
        const double slope = corner == rateUntil ? rate / 1e6 : 0;
        if (std::isfinite(corner) && DegreesBetween(at, corner) < degrees) {
            degrees -= DegreesBetween(at, corner);
            at = corner;
            continue;
        }
        // degrees = 6e-6 * (speed * d + slope * d^2 / 2): the root that grows
        // with degrees, in the form that stays exact for a small slope.
        const double b = DegreesPerMicrosecond(speed), a = DegreesPerMicrosecond(slope) / 2;
        return at + 2 * degrees / (b + std::sqrt(std::max(0.0, b * b + 4 * a * degrees)));
    }
    return at;
}

EngineModel::EngineModel(EngineLayout layout, double start, double sensorDelayUs, double phaseWalkUs)
    : m_layout(layout), m_time(start), m_sensorDelay(sensorDelayUs), m_phaseWalk(phaseWalkUs)
{
}

double EngineModel::Walk(long n) const
{
    constexpr double kGoldenFraction = 0.6180339887498949;
    double whole;
    return m_phaseWalk * std::modf(static_cast<double>(n) * kGoldenFraction, &whole);
}

Passage EngineModel::Next(double rpm)
{
    const double degreesPerUs = DegreesPerMicrosecond(rpm);
    Passage p;
    p.rpm = rpm;
    p.entry = m_time + Walk(m_passages);
    p.exit = p.entry + kElementDegrees / degreesPerUs;
    m_time += m_layout.PassageDegrees() / degreesPerUs;
    p.end = m_time + Walk(++m_passages);
    p.sensorDelay = m_sensorDelay;
    return p;
}

double SpeedRamp::End() const
{
    if (rateRpmPerS == 0)
        return start;
    return start + std::abs(toRpm - fromRpm) / std::abs(rateRpmPerS) * 1e6;
}

double SpeedRamp::SpeedAt(double time) const
{
    if (time <= start)
        return fromRpm;
    if (time >= End())
        return toRpm;
    return fromRpm + rateRpmPerS * (time - start) / 1e6;
}

RampEngine::RampEngine(EngineLayout layout, const SpeedRamp& ramp, double start, double sensorDelayUs, double jitter,
                       std::uint32_t seed)
    : m_layout(layout), m_ramp(ramp), m_time(start), m_sensorDelay(sensorDelayUs), m_jitter(jitter), m_random(seed)
{
}

Passage RampEngine::Next()
{
    // A draw far out in the tail must not stop the shaft or turn it back.
    const double factor = m_jitter > 0 ? std::clamp(1 + m_jitter * m_normal(m_random), 0.5, 1.5) : 1.0;
    Passage p;
    p.entry = m_time;
    p.sensorDelay = m_sensorDelay;
    p.rpm = factor * m_ramp.SpeedAt(p.entry);
    p.rate = factor * m_ramp.rateRpmPerS;
    p.rateFrom = m_ramp.start;
    p.rateUntil = m_ramp.End();
    p.exit = p.TimeWhenTurned(kElementDegrees);
    p.end = p.TimeWhenTurned(m_layout.PassageDegrees());
    m_time = p.end;
    return p;
}

}  // namespace bench
