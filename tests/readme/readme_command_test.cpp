// Each `./run.sh NAME ...` line of the README's code blocks, run as a user
// would type it in a work folder holding IGN_0001 and IGN_0002, offscreen and
// against this build tree: a command that opens a window must still be
// running after a few seconds, a report or the usage must end with status 0.
// An optional part in brackets is given, with the first of its choices.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bench/project_maker.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStartSeconds = 5;

struct ReadmeCommand {
    std::string line;               // as the README shows it
    std::vector<std::string> args;  // after ./run.sh, brackets resolved
    bool opensWindow;
};

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// "[--cylinders 2|4|6|8]" becomes "--cylinders 2"; a comment is dropped.
std::vector<std::string> Resolve(std::string text)
{
    text = text.substr(0, text.find('#'));
    static const std::regex optional(R"(\[([^\]|]*)[^\]]*\])");
    return Words(std::regex_replace(text, optional, "$1"));
}

std::vector<ReadmeCommand> CommandsOfTheReadme()
{
    std::ifstream readme(fs::path(SOURCE_DIR) / "README.md");
    std::vector<ReadmeCommand> commands;
    bool inCode = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("```")) {
            inCode = !inCode;
            continue;
        }
        if (!inCode || !line.starts_with("./run.sh"))
            continue;
        ReadmeCommand command{line, Resolve(line.substr(std::string("./run.sh").size())), true};
        for (const std::string& arg : command.args)
            command.opensWindow = command.opensWindow && arg != "--report" && arg != "--help";
        commands.push_back(command);
    }
    return commands;
}

// The programs of programs.list, as the build read them.
std::set<std::string> ListedPrograms()
{
    std::set<std::string> names;
    std::istringstream list(PROGRAMS);
    for (std::string name; std::getline(list, name, ',');)
        names.insert(name);
    return names;
}

class ReadmeCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        benchtest::MakeProject(m_work.path() / "IGN_0001");
        benchtest::MakeProject(m_work.path() / "IGN_0002");
    }

    // Started in the work folder with a runtime folder of its own, so that
    // the wizard's one-copy rule meets no other test's wizard.
    void Start(QProcess& process, const ReadmeCommand& command)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("IGN_BUILT_TREE"), QStringLiteral(BUILD_TREE));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_runtime.path().string()));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(m_work.path().string()));
        QStringList args{QStringLiteral(SOURCE_DIR "/run.sh")};
        for (const std::string& arg : command.args)
            args << QString::fromStdString(arg);
        process.start(QStringLiteral("bash"), args);
        ASSERT_TRUE(process.waitForStarted()) << command.line;
    }

    TempDir m_work;
    TempDir m_runtime;
};

TEST_F(ReadmeCommands, EveryProgramOfTheListIsShownAndEveryCommandStarts)
{
    const std::vector<ReadmeCommand> commands = CommandsOfTheReadme();
    std::set<std::string> shown;
    for (const ReadmeCommand& command : commands)
        shown.insert(command.args.empty() ? "Flintara" : command.args.front());
    EXPECT_EQ(shown, ListedPrograms());

    for (const ReadmeCommand& command : commands) {
        SCOPED_TRACE(command.line);
        QProcess process;
        Start(process, command);
        if (command.opensWindow) {
            const bool ended = process.waitForFinished(kStartSeconds * 1000);
            EXPECT_FALSE(ended) << "ended with status " << process.exitCode() << ":\n"
                                << process.readAllStandardError().toStdString();
            process.kill();
            process.waitForFinished();
        } else {
            ASSERT_TRUE(process.waitForFinished(600000));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        }
    }
    EXPECT_TRUE(fs::is_regular_file(m_work.path() / "IGN_0002" / "RUN2.png"));
    EXPECT_TRUE(fs::is_regular_file(m_work.path() / "IGN_0002" / "CHECK.pdf"));
}

}  // namespace
