#pragma once
// The engine on the bench: a crankshaft and the shutter on it. The shutter's
// active element covers 60 degrees of crankshaft rotation (a 30-degree element
// on a shaft that turns at half the crankshaft's speed, or a 60-degree element
// on a two-stroke), and passes the Hall sensor once per ignition event: every
// 720 / cylinders degrees on a four-stroke, 360 / cylinders on a two-stroke.
// Top dead centre of the cylinder that fires is the moment the element leaves
// the sensor. Times are microseconds from the start of the run.
#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace bench {

constexpr double kElementDegrees = 60.0;
constexpr std::array<int, 6> kCylinderChoices = {1, 2, 3, 4, 6, 8};
constexpr std::array<int, 2> kStrokeChoices = {2, 4};
constexpr int kDefaultCylinders = 4, kDefaultStrokes = 4;

// The engine's cycle: how far apart the ignition events lie.
struct EngineLayout {
    int strokes = kDefaultStrokes;
    int cylinders = kDefaultCylinders;

    // Crankshaft degrees from one passage of the element to the next.
    double PassageDegrees() const { return (strokes == 2 ? 360.0 : 720.0) / cylinders; }
    bool operator==(const EngineLayout&) const = default;
};

// The cycle in words, e.g. "четырёхтактный, цилиндров: 4, искра каждые 180°".
std::string EngineText(const EngineLayout& layout);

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
// both edges `sensorDelay` later. The shaft turns at `rpm` at the entry; its
// speed changes by `rate` rpm per second between `rateFrom` and `rateUntil`
// and holds before and after (rate 0: the whole passage at one speed).
struct Passage {
    double rpm = 0;
    double entry = 0;
    double exit = 0;
    double end = 0;
    double sensorDelay = 0;
    double rate = 0;
    double rateFrom = 0;
    double rateUntil = 0;

    // The shaft's speed at a moment of the passage, in rpm.
    double SpeedAt(double time) const;
    // Crankshaft degrees turned from one moment of the passage to a later one.
    double DegreesBetween(double from, double to) const;
    // The moment at which the shaft has turned `degrees` from the entry.
    double TimeWhenTurned(double degrees) const;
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
    // start: the moment of the first entry; sensorDelayUs: how late the
    // sensor's output follows the element; phaseWalkUs: how far an entry may
    // lie from an even turn's (0: none).
    explicit EngineModel(EngineLayout layout = {}, double start = 0, double sensorDelayUs = 0, double phaseWalkUs = 0);

    // The next passage, the whole of it turned at `rpm`.
    Passage Next(double rpm);
    const EngineLayout& Layout() const { return m_layout; }

private:
    // How far the entry of passage `n` lies from an even turn's.
    double Walk(long n) const;

    EngineLayout m_layout;
    double m_time;  // where an even turn puts the next entry
    double m_sensorDelay;
    double m_phaseWalk;
    long m_passages = 0;
};

// A change of speed: the shaft turns at `fromRpm`, from `start` on its speed
// changes at `rateRpmPerS` (its sign is the direction) until it reaches
// `toRpm`, and it turns evenly at that speed after.
struct SpeedRamp {
    double fromRpm = 1000;
    double toRpm = 1000;
    double rateRpmPerS = 0;
    double start = 0;

    // When the speed reaches toRpm.
    double End() const;
    double SpeedAt(double time) const;
    bool operator==(const SpeedRamp&) const = default;
};

// The engine through a ramp, and with jitter: the speed of each passage, from
// its entry to the next one, is the ramp's times 1 + jitter * z, z drawn from
// a normal distribution by a generator seeded with `seed`, so that a run
// gives the same passages every time. Every angle is turned at the speed of
// its moment: the element's 60 degrees and the way to the next entry are
// integrated over the changing speed.
class RampEngine {
public:
    // The first entry falls at `start` (which the ramp's own start may
    // follow); jitter is a fraction (0.01 for 1 %).
    RampEngine(EngineLayout layout, const SpeedRamp& ramp, double start, double sensorDelayUs = 0, double jitter = 0,
               std::uint32_t seed = 0);

    Passage Next();

private:
    EngineLayout m_layout;
    SpeedRamp m_ramp;
    double m_time;
    double m_sensorDelay;
    double m_jitter;
    std::mt19937 m_random;
    std::normal_distribution<double> m_normal;
};

// The Hall sensor's output level for the element inside or outside it: a
// metal petal pulls the output high while it is in the gap, a cut-out in
// the metal lets it go low.
constexpr bool SensorLevel(bool elementInside, bool metalPetal)
{
    return elementInside == metalPetal;
}

}  // namespace bench
