// The logger observed from outside: each case runs in a process of its own (LVRUTLLoggerChildCases)
// with the log folder and time zone chosen here, and its log file and console lines are read back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "diagnostics/LoggerParameterCases.h"
#include "support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// One line of the log file: id, " - ", time stamp, " - ", level, " | ", indent and message.
struct FileLine {
    // Empty when the logging thread has no id; the line then starts with the " - " separator.
    std::string id;
    std::string stamp;
    std::string level;
    std::string text;  // the indent and the message
};

// Returns false and leaves parts untouched when the line does not have the whole layout. INFO has
// a blank after it in the pattern because levels fill five characters.
bool Split(const std::string& line, FileLine* parts) {
    static const std::regex layout(
        R"(^(.*) - (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}) - (ERROR|INFO |DEBUG) \| (.*)$)");
    std::smatch match;
    if (!std::regex_match(line, match, layout))
        return false;
    *parts = {match[1], match[2], match[3], match[4]};
    return true;
}

std::vector<FileLine> SplitAll(const std::vector<std::string>& lines) {
    std::vector<FileLine> parts(lines.size());
    // A line that does not fit is reported but keeps its slot as an empty FileLine, so that
    // indices still agree with the lines of the file.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(Split(lines[i], &parts[i])) << "not a whole log line: " << lines[i];
    return parts;
}

// Cut to whole milliseconds, the resolution of the stamps it is compared with.
std::int64_t NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The moment a stamp written at the given offset east of UTC names, in ms since 1970.
std::int64_t StampMilliseconds(const std::string& stamp, int offsetSeconds) {
    std::tm fields{};
    int milliseconds = 0;
    std::sscanf(stamp.c_str(), "%d-%d-%d %d:%d:%d,%d", &fields.tm_year, &fields.tm_mon,
                &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &milliseconds);
    // std::tm counts years from 1900 and months from 0, while the stamp has the calendar numbers.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    // timegm takes the fields as UTC, so the offset has to come off afterwards: 05:30:00 at 19800
    // seconds east is midnight UTC.
    return (static_cast<std::int64_t>(timegm(&fields)) - offsetSeconds) * 1000 + milliseconds;
}

// Gives each test a scratch folder of its own, which holds the log folders and the child's
// captured output and is removed at the end.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in the string itself, so it needs a writable one, and the name
        // is known only after the call.
        std::string pattern = (fs::temp_directory_path() / "LoggerTest-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed removal does not fail the
        // test.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A new folder of the scratch folder.
    std::string Folder(const std::string& name) const {
        fs::create_directory(root_ / name);
        return (root_ / name).string();
    }

    // Runs the case Logger.<name>; it must pass.
    ChildRun Run(const std::string& name, const ChildEnvironment& environment,
                 const std::string& folder = "") const {
        ChildRun run =
            RunChildCase("Logger." + name, environment, (root_ / "stdout.txt").string(), folder);
        // A non-fatal check, since the function has to return the run; the child's output is
        // printed to show which of its own checks failed.
        EXPECT_EQ(run.status, 0) << run.out;
        return run;
    }

    // The announcement of the log file at path, with the indent that the first message had.
    static std::string Announcement(const std::string& path, const std::string& indent = "") {
        // Console lines carry level and indent but neither id nor time stamp, so tests can compare
        // them literally.
        return "INFO  | " + indent + "LVRUTLLogger saving to " + path;
    }

    // The file name contains the child's process id, so the path can be worked out only after the
    // run.
    static std::string LogPath(const std::string& folder, const ChildRun& run) {
        return folder + "/LVR_" + std::to_string(run.pid) + ".log";
    }

    // Empty until SetUp has made the folder.
    fs::path root_;
};

TEST_F(LoggerTest, FileGoesToTheFirstOfLogfileLocationTempAndTmpThatIsSet) {
    struct Case {
        const char* trace;
        ChildEnvironment environment;  // "A", "B", "C" stand for three folders, "" for itself
        const char* chosen;
    };
    const Case cases[] = {
        {"all three", {{"LOGFILE_LOCATION", "A"}, {"TEMP", "B"}, {"TMP", "C"}}, "A"},
        {"empty location", {{"LOGFILE_LOCATION", ""}, {"TEMP", "B"}, {"TMP", "C"}}, "B"},
        {"TMP alone", {{"TEMP", ""}, {"TMP", "C"}}, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        // From letter to real folder. The empty letter maps to an empty string, so that variable
        // is set but empty in the child.
        std::map<std::string, std::string> folders;
        ChildEnvironment environment;
        for (const auto& [variable, letter] : c.environment) {
            // The case's trace is part of the name, which keeps the folders of different cases
            // apart: "all three-B" and "empty location-B".
            folders[letter] = letter.empty() ? "" : Folder(c.trace + std::string("-") + letter);
            environment.emplace_back(variable, folders[letter]);
        }
        const ChildRun run = Run("Hello", environment);
        const std::string path = LogPath(folders[c.chosen], run);
        EXPECT_EQ(ConsoleLines(run.out),
                  (std::vector<std::string>{Announcement(path), "INFO  | hello"}));
        for (const auto& [letter, folder] : folders) {
            if (!folder.empty()) {
                // Checks both directions at once: the chosen folder has something in it and the
                // others have nothing.
                EXPECT_EQ(fs::is_empty(folder), letter != c.chosen) << folder;
            }
        }
        const std::vector<FileLine> lines = SplitAll(LogFileLines(folders[c.chosen], run.pid));
        // The announcement goes to the console only, so the file has just the message.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].id, "");
        EXPECT_EQ(lines[0].level, "INFO ");
        EXPECT_EQ(lines[0].text, "hello");
    }
}

// With no folder named, the file goes to the current directory: the child runs in one of ours.
TEST_F(LoggerTest, FileGoesToTheCurrentDirectoryWhenNoFolderIsSet) {
    const std::string current = Folder("current");
    const ChildRun run = Run("Hello", {}, current);
    // Without a folder, the announced path is the bare file name, with no "./" before it.
    const std::string name = "LVR_" + std::to_string(run.pid) + ".log";
    EXPECT_EQ(ConsoleLines(run.out),
              (std::vector<std::string>{Announcement(name), "INFO  | hello"}));
    EXPECT_EQ(LogFileLines(current, run.pid).size(), 1u);
}

// TZ is half an hour off the hour, so that only local time to the millisecond fits the clock.
TEST_F(LoggerTest, LinesCarryIdLevelIndentAndTheLocalTimeInMilliseconds) {
    const std::string folder = Folder("log");
    // Taken before the child starts and again after it ends, so every stamp in between must fall
    // into this span.
    const std::int64_t before = NowMilliseconds();
    // POSIX time zone strings count west as positive, so "-05:30" is local time 5 hours 30 minutes
    // ahead of UTC. The conversion of the stamps below uses the same offset with a plus sign.
    const ChildRun run = Run("Levels", {{"LOGFILE_LOCATION", folder}, {"TZ", "XYZ-05:30"}});
    const std::int64_t after = NowMilliseconds();

    // The child sets its indent before it logs anything, so the announcement, printed with the
    // first message, has the ">>" too.
    EXPECT_EQ(ConsoleLines(run.out),
              (std::vector<std::string>{Announcement(LogPath(folder, run), ">>"), "ERROR | >>e",
                                        "INFO  | >>i", "DEBUG | d"}));
    const std::vector<FileLine> lines = SplitAll(LogFileLines(folder, run.pid));
    ASSERT_EQ(lines.size(), 3u);
    // The child clears its id after the first message but its indent only after the second, so the
    // two change independently. Stamps stay empty here because they are checked against the clock.
    const FileLine expected[] = {
        {"W7", "", "ERROR", ">>e"}, {"", "", "INFO ", ">>i"}, {"", "", "DEBUG", "d"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].text);
        EXPECT_EQ(lines[i].id, expected[i].id);
        EXPECT_EQ(lines[i].level, expected[i].level);
        EXPECT_EQ(lines[i].text, expected[i].text);
        const std::int64_t stamp = StampMilliseconds(lines[i].stamp, 5 * 3600 + 30 * 60);
        EXPECT_GE(stamp, before) << lines[i].stamp;
        EXPECT_LE(stamp, after) << lines[i].stamp;
    }
}

TEST_F(LoggerTest, ScopedLoggersIndentWhatTheyEncloseByTwoBlanks) {
    const std::string folder = Folder("log");
    const ChildRun run = Run("Scopes", {{"LOGFILE_LOCATION", folder}});
    // Inside C the indent is set to a single blank, fewer than the two the scope would take away.
    // The exit removes what is there, so "EXIT C" and "after C" start at the margin.
    const std::vector<std::string> texts = {
        "ENTER A", "  in A",  "  ENTER B", "    in B", "  EXIT B", "  in A again",
        "EXIT A",  "ENTER C", "EXIT C",    "after C",  // C's indent was cut to one blank inside
    };
    // The first message is "ENTER A", logged before any indent exists, so the announcement has
    // none either.
    std::vector<std::string> console = {Announcement(LogPath(folder, run))};
    for (const std::string& text : texts)
        console.push_back("INFO  | " + text);
    EXPECT_EQ(ConsoleLines(run.out), console);
    const std::vector<FileLine> lines = SplitAll(LogFileLines(folder, run.pid));
    ASSERT_EQ(lines.size(), texts.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].text, texts[i]);
}

TEST_F(LoggerTest, ParameterTextSetsTheThreadsIdAndIndent) {
    const std::string folder = Folder("log");
    const ChildRun run = Run("Parameters", {{"LOGFILE_LOCATION", folder}});
    const std::vector<FileLine> lines = SplitAll(LogFileLines(folder, run.pid));
    ASSERT_EQ(lines.size(), 3 * std::size(kLoggerParameterCases));
    for (std::size_t i = 0; i < std::size(kLoggerParameterCases); ++i) {
        const LoggerParameterCase& c = kLoggerParameterCases[i];
        SCOPED_TRACE(c.parameters);
        const std::string indent = c.indent;
        EXPECT_EQ(lines[3 * i].id, c.id);
        EXPECT_EQ(lines[3 * i].text, indent + "ENTER P");
        // The scope's two blanks come after the indent from the parameter text, not in place of
        // it.
        EXPECT_EQ(lines[3 * i + 1].text, indent + "  inside");
        EXPECT_EQ(lines[3 * i + 2].text, indent + "EXIT P");
    }
}

// Eight threads log and nest scoped loggers at once: one set-up, and every line whole.
TEST_F(LoggerTest, ThreadsLoggingAtOnceWriteWholeLinesAfterOneSetUp) {
    const std::string folder = Folder("log");
    const ChildRun run = Run("EightThreads", {{"LOGFILE_LOCATION", folder}});
    const std::vector<std::string> console = ConsoleLines(run.out);
    ASSERT_FALSE(console.empty());
    // The announcement must come before every message, whichever thread was first.
    EXPECT_EQ(console[0], Announcement(LogPath(folder, run)));
    EXPECT_EQ(std::count_if(console.begin(), console.end(),
                            [](const std::string& line) {
                                return line.find("LVRUTLLogger saving to") != std::string::npos;
                            }),
              1);
    // One entry in the folder means that the racing threads created a single file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // A round gives six lines: two ENTER, two messages and two EXIT. The console has one line more
    // than the file, the announcement.
    const std::size_t perThread = 6 * kLoggerRounds;
    EXPECT_EQ(console.size(), 1 + kLoggerThreads * perThread);
    const std::vector<FileLine> lines = SplitAll(LogFileLines(folder, run.pid));
    ASSERT_EQ(lines.size(), kLoggerThreads * perThread);
    std::map<std::string, std::size_t> counts;
    for (const FileLine& line : lines) {
        // Fatal, because the digit at index 1 is read next.
        ASSERT_EQ(line.id.size(), 2u) << line.id;
        // Each thread repeats a letter of its own, T3 the letter d, so a line mixed from two
        // threads matches none of the forms.
        const std::string payload =
            line.id + ":" + std::string(200, static_cast<char>('a' + (line.id[1] - '0')));
        // The indents differ between the two messages because the second is logged inside the
        // inner scope. Only the forms and the totals are checked, since the order between threads
        // is not fixed.
        const std::vector<std::string> forms = {"ENTER outer",    "  " + payload, "  ENTER inner",
                                                "    " + payload, "  EXIT inner", "EXIT outer"};
        EXPECT_NE(std::find(forms.begin(), forms.end(), line.text), forms.end()) << line.text;
        ++counts[line.id];
    }
    EXPECT_EQ(counts.size(), static_cast<std::size_t>(kLoggerThreads));
    for (const auto& [id, count] : counts)
        EXPECT_EQ(count, perThread) << id;
}

TEST_F(LoggerTest, AnOwnFileOfAnEarlierProcessIsEmptied) {
    const std::string folder = Folder("log");
    // The child writes the old line itself before its first log call, as the file name depends on
    // its own process id.
    const ChildRun run = Run("OldFile", {{"LOGFILE_LOCATION", folder}});
    const std::vector<FileLine> lines = SplitAll(LogFileLines(folder, run.pid));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "new");
}

// Someone else plants a link under the predictable name in a shared sticky folder like /tmp:
// the file it points to stays as it was, and the process logs to standard output only.
TEST_F(LoggerTest, ALinkPlantedUnderTheNameIsNotFollowed) {
    const std::string shared = Folder("shared");
    // The sticky bit with full access for everyone, the mode that /tmp usually has.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string target = (root_ / "precious").string();
    std::ofstream(target) << "precious";
    // The child makes the link, because only it knows the name in time; the target reaches it
    // through the environment.
    const ChildRun run =
        Run("PlantedLink", {{"LOGFILE_LOCATION", shared}, {"LVRUTL_TEST_TARGET", target}});
    // The path is announced even though no file could be opened there.
    EXPECT_EQ(ConsoleLines(run.out),
              (std::vector<std::string>{Announcement(LogPath(shared, run)), "INFO  | hello"}));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "precious");
    // The link must not have been replaced by a regular file either.
    EXPECT_TRUE(fs::is_symlink(LogPath(shared, run)));
}

TEST_F(LoggerTest, AFolderThatDoesNotExistLeavesStandardOutputOnly) {
    const std::string missing = (root_ / "missing").string();
    const ChildRun run = Run("Hello", {{"LOGFILE_LOCATION", missing}});
    EXPECT_EQ(ConsoleLines(run.out),
              (std::vector<std::string>{Announcement(LogPath(missing, run)), "INFO  | hello"}));
    // The logger does not create a folder that is missing.
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
