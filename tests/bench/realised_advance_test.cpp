// The realised advance the wizard draws beside a curve: the figures are the
// bench's own for a project made with the same choices, the image with the
// tables written in is the one the assembler makes, the assembler runs once
// per source without curves, and every way it cannot be had says why.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/stat.h>

#include "bench/core/image_assembly.h"
#include "bench/core/realised_advance.h"
#include "bench/core/sweep.h"
#include "project/curves/angle_tables.h"
#include "tests/bench/project_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using namespace bench;
using namespace project;

namespace {

using Curve = std::array<int, kSpeedPointCount>;

RoleCurves RolesOf(const benchtest::CurveChoice& choice)
{
    return {choice.curveDefault, choice.curve1, choice.curve2};
}

benchtest::CurveChoice ChoiceOf(const RoleCurves& curves)
{
    return {curves[0], curves[1], curves[2]};
}

std::filesystem::path Gpasm()
{
    const std::optional<std::filesystem::path> gpasm = FindAssembler();
    if (!gpasm)
        throw std::runtime_error("gpasm is not on PATH");
    return *gpasm;
}

// A curve with "нет" from 5000 rpm on, the first option elsewhere.
Curve EarlyNoneCurve()
{
    Curve curve = g_PresetAngleIndex[0];
    for (int p = 4; p < kSpeedPointCount; ++p)
        curve[p] = 0;
    return curve;
}

// The last option at every point: the largest angles.
Curve LargestCurve()
{
    Curve curve{};
    for (int p = 0; p < kSpeedPointCount; ++p)
        curve[p] = static_cast<int>(g_SpeedPoints[p].labels.size()) - 1;
    return curve;
}

struct BuildCase {
    const char* name;
    WizardSettings settings;
    RoleCurves curves;
};

const BuildCase kBuildCases[] = {
    {"defaults", benchtest::DefaultSettings(), RolesOf(benchtest::DefaultCurves())},
    {"628, cut-out, limits", {1, 1, PROTECT_2000, OVERRUN_6000}, RolesOf(fwtest::DistinctPresetCurves())},
    {"none early, largest", {0, 1, NONE, NONE}, {EarlyNoneCurve(), LargestCurve(), g_PresetAngleIndex[7]}},
    {"628, largest everywhere", {1, 0, ENGINE_STOP, NONE}, {LargestCurve(), LargestCurve(), LargestCurve()}},
};

TEST(RealisedImage, TablesWrittenIntoTheCurvelessImageGiveTheAssembledImage)
{
    for (const BuildCase& c : kBuildCases) {
        SCOPED_TRACE(c.name);
        const fwtest::AssembledFirmware fresh = fwtest::AssembleFirmware(c.settings, ChoiceOf(c.curves));
        ASSERT_EQ(fresh.assemblerStatus, 0) << fresh.assemblerOutput;
        const platform::Expected<std::string> source = CurvelessSource(c.settings);
        ASSERT_TRUE(source);
        const platform::Expected<picsim::ProgramWords> curveless = AssembleImage(Gpasm(), *source, c.settings.McuType);
        ASSERT_TRUE(curveless) << curveless.error();
        EXPECT_NE(*curveless, fresh.words);  // the fixed curves are not these
        EXPECT_EQ(WithTables(*curveless, c.curves), fresh.words);
    }
}

// The bench's steady sweep and verdict on a project folder made with the
// same choices, by the wizard's writer and the assembler.
struct BenchFigures {
    SweepResult sweep;
    Verdict verdict;
};

BenchFigures BenchOn(const WizardSettings& settings, const RoleCurves& curves, double tolerance)
{
    const TempDir folder;
    benchtest::MakeProject(folder.path(), settings, ChoiceOf(curves));
    const BenchProject project = benchtest::LoadMadeProject(folder.path());
    SweepSettings steady;
    steady.transients.standardCases = false;
    BenchFigures figures;
    figures.sweep = RunSweep(project.image, project.facts, steady);
    figures.verdict = Judge(project.image, project.angleIndex, figures.sweep, {tolerance});
    return figures;
}

TEST(RealisedAdvance, IsTheBenchsSteadyMeasurementOfTheShownCurve)
{
    RealisedAdvanceCalculator calculator(Gpasm());
    // The default tolerance, and one so narrow that the bench finds misses.
    int narrowMisses = 0;
    const double tolerances[] = {kDefaultToleranceDegrees, kDefaultToleranceDegrees, 0.5, 0.5};
    for (std::size_t k = 0; k < std::size(kBuildCases); ++k) {
        const BuildCase& c = kBuildCases[k];
        const double tolerance = tolerances[k];
        SCOPED_TRACE(c.name);
        const BenchFigures bench = BenchOn(c.settings, c.curves, tolerance);
        ASSERT_TRUE(bench.sweep.fault.empty()) << bench.sweep.fault;
        for (const CurveRole role : kCurveRoles) {
            SCOPED_TRACE(CurveName(role));
            const platform::Expected<RealisedAdvance> realised =
                calculator.Compute({c.settings, c.curves, role, tolerance});
            ASSERT_TRUE(realised) << realised.error();
            const CurveRun& run = bench.sweep.curves[static_cast<int>(role)];
            const CurveTargets targets = TargetsOf(c.curves[static_cast<int>(role)]);

            std::set<int> benchMisses, misses;
            for (const PointMiss& miss : bench.verdict.misses)
                if (miss.role == role)
                    benchMisses.insert(miss.rpm);
            for (int p = 0; p < kSpeedPointCount; ++p) {
                const RealisedPoint& point = realised->points[p];
                EXPECT_EQ(point.rpm, targets[p].rpm);
                EXPECT_EQ(point.target, targets[p].degrees);
                const auto row = std::find_if(run.rows.begin(), run.rows.end(),
                                              [&](const SpeedRow& r) { return r.rpm == point.rpm; });
                ASSERT_NE(row, run.rows.end());
                EXPECT_EQ(point.realised, row->advanceMean) << point.rpm << " rpm";
                if (point.missed)
                    misses.insert(point.rpm);
            }
            EXPECT_EQ(misses, benchMisses);
            if (tolerance < kDefaultToleranceDegrees)
                narrowMisses += static_cast<int>(misses.size());

            // Between the points too, every speed of the bench's from the first point on.
            std::vector<std::pair<int, std::optional<double>>> expected, line;
            for (const SpeedRow& row : run.rows)
                if (row.rpm >= targets.front().rpm)
                    expected.emplace_back(row.rpm, row.advanceMean);
            for (const RealisedSpeed& speed : realised->line)
                line.emplace_back(speed.rpm, speed.advance);
            EXPECT_EQ(line, expected);
        }
    }
    EXPECT_GT(narrowMisses, 0);
    // One assembly for each distinct setting, however many curves and roles.
    EXPECT_EQ(calculator.Assemblies(), static_cast<int>(std::size(kBuildCases)));
}

TEST(RealisedAdvance, LargestDifferenceIsThatOfThePointFarthestFromItsAngle)
{
    RealisedAdvanceCalculator calculator(Gpasm());
    for (const BuildCase& c : kBuildCases) {
        SCOPED_TRACE(c.name);
        const platform::Expected<RealisedAdvance> realised =
            calculator.Compute({c.settings, c.curves, CurveRole::Curve1});
        ASSERT_TRUE(realised) << realised.error();
        ASSERT_TRUE(realised->largestRpm);
        double farthest = -1;
        for (const RealisedPoint& point : realised->points) {
            if (point.target && point.realised) {
                const double difference = *point.realised - *point.target;
                EXPECT_LE(std::abs(difference), std::abs(realised->largestDifference));
                if (point.rpm == *realised->largestRpm)
                    farthest = difference;
            }
        }
        EXPECT_EQ(farthest, realised->largestDifference);
    }
}

TEST(RealisedAdvance, AssemblesOncePerSourceWithoutCurvesAndKeepsEarlierOnes)
{
    RealisedAdvanceCalculator calculator(Gpasm());
    const WizardSettings first = benchtest::DefaultSettings(), second{1, 1, NONE, NONE};
    RoleCurves curves = RolesOf(benchtest::DefaultCurves());
    const auto compute = [&](const WizardSettings& settings, CurveRole role) {
        const platform::Expected<RealisedAdvance> realised = calculator.Compute({settings, curves, role});
        ASSERT_TRUE(realised) << realised.error();
    };
    // A drag over one point's options on the default curve's page.
    for (std::size_t option = 0; option < g_SpeedPoints[2].labels.size(); option += 7) {
        curves[0][2] = static_cast<int>(option);
        compute(first, CurveRole::Default);
    }
    compute(first, CurveRole::Curve2);
    EXPECT_EQ(calculator.Assemblies(), 1);
    compute(second, CurveRole::Default);
    EXPECT_EQ(calculator.Assemblies(), 2);
    compute(first, CurveRole::Curve1);
    EXPECT_EQ(calculator.Assemblies(), 2);
}

// A stand-in assembler: a shell script in its own folder.
std::filesystem::path WriteScript(const TempDir& folder, const std::string& name, const std::string& body)
{
    const std::filesystem::path path = folder.path() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0700);
    return path;
}

TEST(RealisedAdvance, SaysPlainlyWhyItCannotBeHad)
{
    const TempDir scripts;
    const std::filesystem::path notExecutable = scripts.path() / "plain";
    std::ofstream(notExecutable) << "not a program";
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> assembler;
        WizardSettings settings;
        RoleCurves curves;
        std::string says;
    };
    const WizardSettings settings = benchtest::DefaultSettings();
    const RoleCurves curves = RolesOf(benchtest::DefaultCurves());
    RoleCurves unknownOption = curves;
    unknownOption[1][3] = 99;
    const Case cases[] = {
        {"no assembler", std::nullopt, settings, curves, "не найден ассемблер gpasm (установите пакет gputils)"},
        {"cannot start", notExecutable, settings, curves, "не удалось запустить ассемблер " + notExecutable.string()},
        {"fails", WriteScript(scripts, "fails", "echo 'IGNITION.ASM:50:Error[113]   Symbol not defined'\nexit 1\n"),
         settings, curves, "ассемблер завершился с ошибками: IGNITION.ASM:50:Error[113]   Symbol not defined"},
        {"image cut short", WriteScript(scripts, "cut", "echo ':00000001FF' > IGNITION.hex\n"), settings, curves,
         "образ прошивки не годится: "},
        {"setting out of range",
         Gpasm(),
         {5, 0, NONE, NONE},
         curves,
         "исходный текст прошивки не составляется для этих настроек"},
        {"option out of range", Gpasm(), settings, unknownOption, "в кривой выбран угол, которого нет в списке точки"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RealisedAdvanceCalculator calculator(c.assembler);
        const platform::Expected<RealisedAdvance> realised = calculator.Compute({c.settings, c.curves});
        ASSERT_FALSE(realised);
        EXPECT_EQ(realised.error().substr(0, c.says.size()), c.says);
    }
    EXPECT_EQ(RealisedFailureText(kNoAssemblerReason),
              "Расчёт двигателя не показан: не найден ассемблер gpasm (установите пакет gputils).");
}

TEST(ImageAssembly, FindsTheAssemblerOnTheSearchPathOnly)
{
    const TempDir empty, holder;
    const std::filesystem::path gpasm = WriteScript(holder, kAssemblerProgram, "exit 0\n");
    const std::string emptyPath = empty.path().string(), holderPath = holder.path().string();
    EXPECT_EQ(FindAssembler(""), std::nullopt);
    EXPECT_EQ(FindAssembler(emptyPath), std::nullopt);
    EXPECT_EQ(FindAssembler("::" + emptyPath + ":" + holderPath), gpasm);
    std::filesystem::permissions(gpasm, std::filesystem::perms::owner_read);
    EXPECT_EQ(FindAssembler(holderPath), std::nullopt);
}

TEST(ImageAssembly, RunsInAPrivateFolderWithItsArgumentsAsGiven)
{
    // A folder name a shell would split and act on.
    const TempDir base;
    const std::filesystem::path odd = base.path() / "as sem;bler $(x)";
    std::filesystem::create_directory(odd);
    const std::filesystem::path record = base.path() / "record";
    const std::filesystem::path script = odd / "gpasm";
    std::ofstream(script) << "#!/bin/sh\npwd > '" << record.string() << "'\nfor a in \"$@\"; do echo \"$a\"; done >> '"
                          << record.string() << "'\ncp IGNITION.ASM '" << (base.path() / "seen").string()
                          << "'\nexit 1\n";
    ::chmod(script.c_str(), 0700);

    const std::filesystem::path before = std::filesystem::current_path();
    const platform::Expected<picsim::ProgramWords> image = AssembleImage(script, "source bytes", 0);
    ASSERT_FALSE(image);
    std::istringstream lines(test_support::ReadWholeFile(record.string()));
    std::string folder, line;
    std::getline(lines, folder);
    std::vector<std::string> arguments;
    while (std::getline(lines, line))
        arguments.push_back(line);
    EXPECT_EQ(arguments, (std::vector<std::string>{"-w", "1", "-o", "IGNITION.hex", "--", "IGNITION.ASM"}));
    EXPECT_NE(std::filesystem::path(folder), before);
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), std::filesystem::temp_directory_path());
    EXPECT_FALSE(std::filesystem::exists(folder));  // removed after the run
    EXPECT_EQ(test_support::ReadWholeFile((base.path() / "seen").string()), "source bytes");
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(RealisedAdvance, SummaryLineNamesTheLargestDifferenceAndTheMisses)
{
    const auto advance = [](std::optional<int> rpm, double difference, std::set<int> missed) {
        RealisedAdvance a;
        a.largestRpm = rpm;
        a.largestDifference = difference;
        for (int p = 0; p < kSpeedPointCount; ++p) {
            a.points[p].rpm = g_SpeedPoints[p].rpm;
            a.points[p].missed = missed.count(a.points[p].rpm) > 0;
        }
        return a;
    };
    struct Case {
        RealisedAdvance advance;
        const char* text;
    };
    const Case cases[] = {
        {advance(8000, -1.44, {}),
         "Расчёт двигателя: наибольшее расхождение −1,4° при 8000 об/мин, все точки в допуске ±2°"},
        {advance(4000, 0.26, {}),
         "Расчёт двигателя: наибольшее расхождение +0,3° при 4000 об/мин, все точки в допуске ±2°"},
        {advance(1000, -0.04, {}),
         "Расчёт двигателя: наибольшее расхождение 0,0° при 1000 об/мин, все точки в допуске ±2°"},
        {advance(10000, 3.26, {7000, 10000}),
         "Расчёт двигателя: наибольшее расхождение +3,3° при 10000 об/мин; вне допуска ±2°: 7000, 10000 об/мин"},
        {advance(std::nullopt, 0, {1000, 2000}),
         "Расчёт двигателя: искры нет ни в одной точке с выбранным углом; вне допуска ±2°: 1000, 2000 об/мин"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealisedSummaryText(c.advance), c.text);
}

}  // namespace
