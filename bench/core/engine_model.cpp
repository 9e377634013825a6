#include "bench/core/engine_model.h"

namespace bench {

EngineModel::EngineModel(int cylinders, double start, double sensorDelayUs)
    : m_cylinders(cylinders), m_time(start), m_sensorDelay(sensorDelayUs)
{
}

Passage EngineModel::Next(double rpm)
{
    const double degreesPerUs = DegreesPerMicrosecond(rpm);
    Passage p;
    p.rpm = rpm;
    p.entry = m_time;
    p.exit = m_time + kElementDegrees / degreesPerUs;
    p.end = m_time + 720.0 / m_cylinders / degreesPerUs;
    p.sensorDelay = m_sensorDelay;
    m_time = p.end;
    return p;
}

}  // namespace bench
