#include "bench/core/engine_model.h"

#include <cmath>

namespace bench {

EngineModel::EngineModel(int cylinders, double start, double sensorDelayUs, double phaseWalkUs)
    : m_cylinders(cylinders), m_time(start), m_sensorDelay(sensorDelayUs), m_phaseWalk(phaseWalkUs)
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
    m_time += 720.0 / m_cylinders / degreesPerUs;
    p.end = m_time + Walk(++m_passages);
    p.sensorDelay = m_sensorDelay;
    return p;
}

}  // namespace bench
