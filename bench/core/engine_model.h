#pragma once
// The engine on the bench: a crankshaft turning at a given speed and the
// shutter on it. The shutter's active element covers 60 degrees of crankshaft
// rotation (a 30-degree element on a shaft that turns at half the crankshaft's
// speed, or a 60-degree element on a two-stroke), and passes the Hall sensor
// once per ignition event: every 720 / cylinders degrees. Top dead centre of
// the cylinder that fires is the moment the element leaves the sensor.
// Times are microseconds from the start of the run.
#include <array>

namespace bench {

constexpr double kElementDegrees = 60.0;
constexpr std::array<int, 4> kCylinderChoices = {2, 4, 6, 8};
constexpr int kDefaultCylinders = 4;

// Crankshaft degrees per microsecond at a speed in rpm.
constexpr double DegreesPerMicrosecond(double rpm)
{
    return rpm * 360.0 / 60.0 / 1e6;
}

// The sensor's own delay that the bench accepts, in microseconds: a Hall
// sensor switches within a few, a sensor with a filter in its line later.
inline constexpr double kLargestSensorDelayUs = 1000;

// One passage of the element: it enters the sensor, leaves it at top dead
// centre, and the next passage begins at `end`. The sensor's output follows
// both edges `sensorDelay` later.
struct Passage {
    double rpm = 0;
    double entry = 0;
    double exit = 0;
    double end = 0;
    double sensorDelay = 0;

    bool operator==(const Passage&) const = default;
};

// A real crankshaft's speed varies a little from one passage to the next, so
// the element's edges fall at every point of the firmware's tick, and a
// timing light shows the mean over them. At a speed whose passage lasts a
// whole number of ticks a model turning exactly evenly would show one point
// of the tick only. The model therefore moves each passage's entry by up to
// `phaseWalkUs` from where an even turn puts it, by steps of the golden
// ratio's fraction, which fill that span evenly in a few passages; the
// element's own time is kept, so the firmware measures the same speed.
class EngineModel {
public:
    // cylinders: one of kCylinderChoices; start: the moment of the first entry;
    // sensorDelayUs: how late the sensor's output follows the element;
    // phaseWalkUs: how far an entry may lie from an even turn's (0: none).
    explicit EngineModel(int cylinders = kDefaultCylinders, double start = 0, double sensorDelayUs = 0,
                         double phaseWalkUs = 0);

    // The next passage, the whole of it turned at `rpm`.
    Passage Next(double rpm);
    int Cylinders() const { return m_cylinders; }

private:
    // How far the entry of passage `n` lies from an even turn's.
    double Walk(long n) const;

    int m_cylinders;
    double m_time;  // where an even turn puts the next entry
    double m_sensorDelay;
    double m_phaseWalk;
    long m_passages = 0;
};

// The Hall sensor's output level for the element inside or outside it: a
// metal petal pulls the output high while it is in the gap, a cut-out in
// the metal lets it go low.
constexpr bool SensorLevel(bool elementInside, bool metalPetal)
{
    return elementInside == metalPetal;
}

}  // namespace bench
