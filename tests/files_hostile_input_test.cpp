// Hostile names and contents for every reader: special files are refused by their kind before
// any open that could block, and the memory cases stay within a small multiple of the file.
// Each case runs in a child process under an address-space limit and an alarm, so a fault
// ends the child (and fails the case) instead of exhausting or hanging the machine.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "dialogs/form_import.h"
#include "files/bounded_read.h"
#include "files/data_file.h"
#include "files_test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUELM_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELM_SANITIZED 1
#endif

namespace quelm {
namespace {

using testing::RecordingMessageBox;
using testing::ScratchFolder;
using testing::ScriptedFileDialog;

// Resident memory now, in bytes (Linux: /proc/self/statm, in pages).
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

struct ChildOutcome {
    bool finished = false;  // exited normally (not killed, no alarm)
    std::string text;       // what the case returned
    double peakBytes = 0;   // peak resident growth during the case
};

// Runs `work` in a child with at most `addressSpace` bytes more address space than it starts
// with (not under the sanitizers, whose shadow memory needs terabytes of it) and a time limit
// that only a hang reaches (30 s; 300 s under the sanitizers, whose checks make the 60 MB
// cases many times slower on a busy machine).
ChildOutcome RunInChild(const std::function<std::string()>& work, long addressSpace) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
#ifndef QUELM_SANITIZED
        alarm(30);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + addressSpace);
        rlimit cap{limit, limit};
        setrlimit(RLIMIT_AS, &cap);
#else
        alarm(300);
        (void)addressSpace;
#endif
        const long before = ResidentBytes();
        std::string text;
        try {
            text = work();
        } catch (const std::exception& e) {
            text = std::string("escaped: ") + e.what();
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0 - static_cast<double>(before);
        std::ostringstream out;
        out << peak << '\n' << text;
        const std::string bytes = out.str();
        ssize_t written = write(channel[1], bytes.data(), bytes.size());
        (void)written;
        _exit(0);
    }
    close(channel[1]);
    std::string received;
    char buffer[4096];
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ChildOutcome outcome;
    outcome.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::istringstream in(received);
    in >> outcome.peakBytes;
    in.get();
    std::getline(in, outcome.text, '\0');
    return outcome;
}

// What the Import Data dialog says about a file typed into its file field.
std::string ImportMessage(const std::string& path) {
    RecordingMessageBox messages;
    ScriptedFileDialog files;
    MessageBox* messageBox = &messages;
    FileDialog* fileDialog = &files;
    FormImport form(messageBox, fileDialog);
    form.Load(path);
    return messages.texts.empty() ? "(no message)" : messages.texts.back();
}

class HostileInput : public ScratchFolder {
  protected:
    // A file of `count` copies of `c`.
    std::string Filled(const std::string& name, char c, std::size_t count) {
        const std::string path = PathOf(name);
        std::ofstream out(path, std::ios::binary);
        const std::string chunk(1 << 20, c);
        for (std::size_t done = 0; done < count; done += chunk.size())
            out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), count - done)));
        return path;
    }
};

// The memory cases of the data import, each with the file's size and what must be said; the
// peak resident growth stays within four times the file (plus a fixed allowance for the
// program's own working memory).
TEST_F(HostileInput, DataImportStaysWithinFourTimesTheFile) {
    struct Case {
        std::string label;
        std::string path;
        double bytes;  // for the ratio; 0 for devices
        std::string expected;
    };
    const std::size_t sixty = 60u << 20;
    std::vector<Case> cases = {
        {"one line of commas", Filled("commas.csv", ',', sixty), double(sixty),
         "line 1 of the file holds more than 4096 fields"},
        {"newlines", Filled("newlines.csv", '\n', sixty), double(sixty),
         "holds more than 4194304 lines"},
        {"a 10 MB single line", Filled("line.csv", '7', 10u << 20), double(10u << 20),
         "line 1 of the file is longer than 1048576 characters"},
        {"/dev/zero", "/dev/zero", 0, "it is a character device, not a regular file"},
        {"/dev/urandom", "/dev/urandom", 0, "it is a character device, not a regular file"},
    };
    {
        const std::string sparse = PathOf("sparse.csv");
        const int fd = open(sparse.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 1l << 30), 0);
        close(fd);
        cases.push_back({"a 1 GB sparse file", sparse, double(1l << 30),
                         "the file is larger than 64 MB (1073741824 bytes)"});
    }
    for (const Case& c : cases) {
        const ChildOutcome outcome =
            RunInChild([&] { return ImportMessage(c.path); }, 1l << 30);
        ASSERT_TRUE(outcome.finished) << c.label << ": the child was killed or hung";
        EXPECT_NE(outcome.text.find("Import Data Error: "), std::string::npos) << c.label;
        EXPECT_NE(outcome.text.find(c.path), std::string::npos) << c.label << ": " << outcome.text;
        EXPECT_NE(outcome.text.find(c.expected), std::string::npos) << c.label << ": " << outcome.text;
        const double allowance = 16.0 * (1 << 20);
        EXPECT_LE(outcome.peakBytes, 4.0 * c.bytes + allowance)
            << c.label << ": peak " << outcome.peakBytes / (1 << 20) << " MB";
        std::printf("[ memory   ] %-20s peak growth %8.1f MB, file %8.1f MB, ratio %.3f\n",
                    c.label.c_str(), outcome.peakBytes / (1 << 20), c.bytes / (1 << 20),
                    c.bytes > 0 ? outcome.peakBytes / c.bytes : 0.0);
    }
}

// Every name that is not a regular file is refused by its kind, before an open that could
// block (a FIFO without a writer), by each reader.
TEST_F(HostileInput, SpecialFilesAreRefusedByKind) {
    const std::string fifo = PathOf("pipe.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = PathOf("folder.csv");
    std::filesystem::create_directory(folder);
    const struct {
        std::string path;
        std::string kind;
    } cases[] = {
        {fifo, "it is a FIFO (named pipe), not a regular file"},
        {folder, "it is a folder, not a regular file"},
        {"/dev/null", "it is a character device, not a regular file"},
        {"/proc/self/mem", "it is a file of the system's /proc, not a regular file"},
        {"/proc/self/status", "it is a file of the system's /proc, not a regular file"},
        {PathOf("missing.csv"), "No such file or directory"},
    };
    const ReadLimits limitsOfEachReader[] = {DataFileLimits(), CurveFileLimits(),
                                             SessionFileLimits(), ScriptFileLimits()};
    for (const auto& c : cases) {
        for (const ReadLimits& limits : limitsOfEachReader) {
            const ChildOutcome outcome = RunInChild(
                [&]() -> std::string {
                    try {
                        ReadFileBounded(c.path, limits);
                        return "(read)";
                    } catch (const FileReadError& e) {
                        return e.Description() + "\n" + e.Reason();
                    }
                },
                1l << 30);
            ASSERT_TRUE(outcome.finished) << c.path << ": the read blocked or was killed";
            EXPECT_EQ(outcome.text, "cannot open " + c.path + ": " + c.kind + "\n" + c.kind);
        }
        EXPECT_EQ(ImportMessage(c.path), "Import Data Error: cannot open " + c.path + ": " + c.kind + ".");
    }
}

TEST(TextShape, LimitsCountLinesFieldsAndLengthWithTheLineEnds) {
    const ReadLimits limits{0, 4, 3, 3, ""};
    EXPECT_NO_THROW(CheckTextShape("1,2,3\r\nabcd\n\n", {0, 5, 3, 3, ""}, "t"));
    EXPECT_NO_THROW(CheckTextShape("a\nb\nc\n", limits, "t"));
    EXPECT_NO_THROW(CheckTextShape("a\r\nb\r\nc", limits, "t"));
    try {
        CheckTextShape("a\nb\nc\nd", limits, "t");
        FAIL();
    } catch (const RunError& e) {
        EXPECT_EQ(e.Description(), "t holds more than 3 lines");
    }
    try {
        CheckTextShape("ab\n1;2\t3,4", {0, 0, 3, 3, ""}, "t");
        FAIL();
    } catch (const RunError& e) {
        EXPECT_EQ(e.Description(), "line 2 of t holds more than 3 fields");
    }
    try {
        CheckTextShape("abcd\nabcde", limits, "t");
        FAIL();
    } catch (const RunError& e) {
        EXPECT_EQ(e.Description(), "line 2 of t is longer than 4 characters");
    }
}

}  // namespace
}  // namespace quelm
