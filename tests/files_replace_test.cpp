// The temporary file of a save: it has the replaced file's owner and mode from the moment it
// exists (a save killed on its way leaves no copy others may read), and an ending signal
// (SIGTERM, SIGINT, SIGHUP) during a save removes it before the program ends. The tests run
// as root, so the owner can be given away and a child can become another user.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/safe_file.h"
#include "files_test_support.h"

namespace quelm {
namespace {

namespace fs = std::filesystem;

class ReplaceFile : public testing::ScratchFolder {
  protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "owners can be given away only by root";
        fs::permissions(folder_, fs::perms::all);  // the other user of a child writes here
    }

    // The target "old.qss" with `mode`, owned by `uid`:`gid`.
    std::string Target(mode_t mode, uid_t uid, gid_t gid) {
        WriteText("old.qss", "old\n");
        const std::string path = PathOf("old.qss");
        EXPECT_EQ(chown(path.c_str(), uid, gid), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }

    // The temporary files in the folder (every name but the target's).
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const std::string& name : FolderNames())
            if (name != "old.qss") names.push_back(name);
        return names;
    }

    // Runs `work` in a child and returns its wait status.
    static int InChild(const std::function<void()>& work) {
        const pid_t child = fork();
        if (child == 0) {
            work();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }
};

struct Ownership {
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

Ownership OwnershipOf(const std::string& path) {
    struct stat s {};
    EXPECT_EQ(stat(path.c_str(), &s), 0) << path;
    return {s.st_uid, s.st_gid, static_cast<mode_t>(s.st_mode & 07777)};
}

// A save killed in the middle of its write (here by the file-size limit's SIGXFSZ, which no
// program can catch in time) leaves its temporary file: it already has the old file's owner
// and mode, never the umask's 0644 (a 0600 session would be readable by everyone).
TEST_F(ReplaceFile, ATemporaryFileHasTheTargetsOwnerAndModeFromTheStart) {
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
        const std::string path = Target(mode, 1234, 5678);
        const int status = InChild([&] {
            umask(022);
            rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
            rlimit small{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &small);
            ReplaceFileContent(path, std::string(1 << 20, 'n'));
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        const std::vector<std::string> left = Leftovers();
        ASSERT_EQ(left.size(), 1u);
        const Ownership t = OwnershipOf(PathOf(left[0]));
        EXPECT_EQ(t.mode, mode) << std::oct << mode;
        EXPECT_EQ(t.uid, 1234u);
        EXPECT_EQ(t.gid, 5678u);
        EXPECT_EQ(ReadText("old.qss"), "old\n");
        fs::remove(PathOf(left[0]));
    }
}

// A complete save keeps the owner, group and mode where the system permits it; a saver who may
// not keep the group (another user, not a member) gives the group no more than everyone
// else, so the old group's members are not replaced by the saver's.
TEST_F(ReplaceFile, TheOwnerGroupAndModeAreKeptOrTheGroupIsNarrowed) {
    const struct {
        mode_t mode;
        bool asOtherUser;
        Ownership expected;
    } cases[] = {
        {0600, false, {1234, 5678, 0600}}, {0664, false, {1234, 5678, 0664}},
        {0640, true, {4321, 4321, 0600}},  {0664, true, {4321, 4321, 0644}},
        {0666, true, {4321, 4321, 0666}},
    };
    for (const auto& c : cases) {
        const std::string path = Target(c.mode, 1234, 5678);
        const int status = InChild([&] {
            umask(077);  // the kept mode is not the umask's
            if (c.asOtherUser &&
                (setgroups(0, nullptr) != 0 || setgid(4321) != 0 || setuid(4321) != 0))
                _exit(3);
            _exit(ReplaceFileContent(path, "new\n") ? 0 : 4);
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const Ownership got = OwnershipOf(path);
        EXPECT_EQ(got.uid, c.expected.uid) << std::oct << c.mode;
        EXPECT_EQ(got.gid, c.expected.gid) << std::oct << c.mode;
        EXPECT_EQ(got.mode, c.expected.mode) << std::oct << c.mode;
        EXPECT_EQ(ReadText("old.qss"), "new\n");
        EXPECT_TRUE(Leftovers().empty());
    }
}

// An ending signal during a save: the temporary file is removed, the old file is whole (or
// the new one complete), and the signal then ends the program as it would have. The child
// saves 16 MB again and again and the signal comes as soon as a temporary file is seen, so it
// falls inside a save nearly always; either way nothing may be left.
TEST_F(ReplaceFile, AnEndingSignalDuringASaveLeavesNoTemporaryFile) {
    const std::string content(16u << 20, 'n');
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string path = Target(0600, 0, 0);
        const pid_t child = fork();
        if (child == 0) {
            for (;;) ReplaceFileContent(path, content);
        }
        const auto start = std::chrono::steady_clock::now();
        while (Leftovers().empty() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::yield();
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        EXPECT_TRUE(Leftovers().empty()) << strsignal(signal) << ": " << Leftovers().at(0);
        const std::string text = ReadText("old.qss");
        EXPECT_TRUE(text == "old\n" || text == content) << text.size() << " bytes";
    }
}

// A program with its own handler (Python's for Ctrl+C) keeps it: the save stops, says it was
// interrupted, and the handler runs once after the temporary file is gone.
volatile std::sig_atomic_t handled = 0;
extern "C" void CountSignal(int) {
    handled = handled + 1;
}

TEST_F(ReplaceFile, AProgramsOwnHandlerRunsAfterTheSaveStopped) {
    const std::string path = Target(0600, 0, 0);
    const std::string content(16u << 20, 'n');
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGINT, CountSignal);
        std::string reason;
        bool saved = true;
        while (handled == 0 && saved) saved = ReplaceFileContent(path, content, &reason);
        // The handler has run once and is still the handler; a signal that came inside a
        // save (nearly always) stopped it.
        const bool fine = (saved || reason == "Interrupted system call") && handled == 1 &&
                          std::signal(SIGINT, SIG_DFL) == CountSignal;
        _exit(fine ? 0 : 5);
    }
    const auto start = std::chrono::steady_clock::now();
    while (Leftovers().empty() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::yield();
    kill(child, SIGINT);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
}  // namespace quelm
