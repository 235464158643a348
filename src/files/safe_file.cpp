#include "files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

namespace quelm {
namespace fs = std::filesystem;

namespace {

std::string SystemReason(int error) {
    return error ? std::strerror(error) : "unknown error";
}

// --- The signals that end the program while a temporary file exists ------------------------
//
// SIGTERM, SIGINT and SIGHUP end the program by default, and would leave "NAME.~TAG.tmp"
// behind. While any save is under way they are caught by a handler that only marks the signal
// (nothing else is safe in a handler); each save sees the mark, stops writing and removes its
// temporary file, and the last save to end puts the old handling back and sends the signal
// again, so the program ends (or the handler it had runs) as it would have. A signal the
// program ignored (nohup's SIGHUP) stays ignored.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

static_assert(std::atomic<int>::is_always_lock_free, "the signal mark must be lock-free");
std::atomic<int> pendingSignal{0};

extern "C" void MarkEndingSignal(int signal) {
    pendingSignal.store(signal, std::memory_order_relaxed);
}

// The temporary files being written, removed by an exit of the program (std::exit from
// another thread, the end of main) that comes while a save is under way.
std::mutex& SavesMutex() {
    static std::mutex mutex;
    return mutex;
}
std::set<std::string>& TemporaryFiles() {
    static std::set<std::string>* files = new std::set<std::string>;  // outlives every static
    return *files;
}
int activeSaves = 0;
struct sigaction previousAction[kSignalCount];
bool caught[kSignalCount] = {};

extern "C" void RemoveTemporaryFilesAtExit() {
    std::lock_guard<std::mutex> lock(SavesMutex());
    for (const std::string& path : TemporaryFiles()) ::unlink(path.c_str());
    TemporaryFiles().clear();
}

// One save under way: from before its temporary file is made to after it is renamed or
// removed.
class SaveInProgress {
  public:
    SaveInProgress() {
        std::lock_guard<std::mutex> lock(SavesMutex());
        static const bool registered = std::atexit(RemoveTemporaryFilesAtExit) == 0;
        (void)registered;
        if (activeSaves++ > 0) return;
        struct sigaction mark {};
        mark.sa_handler = MarkEndingSignal;
        sigemptyset(&mark.sa_mask);
        mark.sa_flags = 0;  // no SA_RESTART: a blocked write or fsync returns at once
        for (std::size_t k = 0; k < kSignalCount; ++k) {
            caught[k] = false;
            struct sigaction old {};
            if (::sigaction(kEndingSignals[k], nullptr, &old) != 0) continue;
            if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
            if (::sigaction(kEndingSignals[k], &mark, &previousAction[k]) == 0) caught[k] = true;
        }
    }
    SaveInProgress(const SaveInProgress&) = delete;
    SaveInProgress& operator=(const SaveInProgress&) = delete;

    ~SaveInProgress() {
        int signal = 0;
        {
            std::lock_guard<std::mutex> lock(SavesMutex());
            if (!temporary_.empty()) TemporaryFiles().erase(temporary_);
            if (--activeSaves > 0) return;
            for (std::size_t k = 0; k < kSignalCount; ++k)
                if (caught[k]) ::sigaction(kEndingSignals[k], &previousAction[k], nullptr);
            signal = pendingSignal.exchange(0);
        }
        // To the process, not this thread: a thread that blocks the signal would hold it.
        if (signal) ::kill(::getpid(), signal);
    }

    // The temporary file exists from now on: an exit removes it.
    void Track(const std::string& temporary) {
        std::lock_guard<std::mutex> lock(SavesMutex());
        temporary_ = temporary;
        TemporaryFiles().insert(temporary_);
    }

    static bool Interrupted() { return pendingSignal.load(std::memory_order_relaxed) != 0; }

  private:
    std::string temporary_;
};

// --- The temporary file ---------------------------------------------------------------------

// A name beside `target` that no file has yet (the exclusive creation below is what makes
// it safe; this only avoids the names that are taken).
bool FreeTemporaryName(const fs::path& target, fs::path& temporary, std::string& reason) {
    // Fresh random tags, so two saves at the same instant (two threads) pick different names.
    std::random_device source;
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string name = target.filename().string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long tag = (stamp ^ source()) & 0xFFFFFFFFull;
        fs::path candidate = target.parent_path() / TemporaryName(name, std::to_string(tag));
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            if (ec && ec != std::errc::no_such_file_or_directory) {
                reason = ec.message();
                return false;
            }
            temporary = candidate;
            return true;
        }
    }
    reason = "no free temporary name";
    return false;
}

// The permission bits the new file takes from the file it replaces, once its owner is set:
// where the group could not be kept, the group gets no more than everyone else, so the old
// group's members are not replaced by the saver's.
mode_t KeptMode(const struct stat& old, const struct stat& made) {
    mode_t mode = old.st_mode & 0777;  // set-ID and sticky bits are not carried to new content
    if (made.st_gid != old.st_gid) mode = (mode & ~mode_t(070)) | (mode & (mode << 3) & 070);
    return mode;
}

// Gives the new file the replaced file's owner and group where the system permits it (the
// owner only to root; the group to a member of it), then its permission bits.
void TakeOwnerAndMode(int fd, const struct stat& old) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return;
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        (void)::fstat(fd, &made);
    }
    (void)::fchmod(fd, KeptMode(old, made));  // a file system without modes (FAT) refuses
}

// Writes the whole content, stopping at an ending signal.
bool WriteAll(int fd, const std::string& content, std::string& reason) {
    std::size_t done = 0;
    while (done < content.size()) {
        if (SaveInProgress::Interrupted()) {
            reason = SystemReason(EINTR);
            return false;
        }
        const std::size_t chunk = std::min<std::size_t>(content.size() - done, 1u << 20);
        const ssize_t written = ::write(fd, content.data() + done, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            reason = SystemReason(errno);
            return false;
        }
        if (written == 0) {
            reason = SystemReason(EIO);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the new file: created exclusively (a name taken meanwhile is never overwritten),
// readable by its maker only until it has the replaced file's owner and mode (a new name
// gets the usual mode under the umask), written, and on the disk before it is renamed, so a
// crash after the rename finds the new content and never an empty file. Every step is
// checked, fsync and close included: a full disk or a network file system often tells only
// there.
bool WriteNewFile(const fs::path& path, const std::string& content, const struct stat* old,
                  SaveInProgress& save, std::string& reason) {
    errno = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          old ? 0600 : 0666);
    if (fd < 0) {
        reason = SystemReason(errno);
        return false;
    }
    save.Track(path.string());
    if (old) TakeOwnerAndMode(fd, *old);
    bool ok = WriteAll(fd, content, reason);
    if (ok) {
        int synced;
        do synced = ::fsync(fd);
        while (synced != 0 && errno == EINTR && !SaveInProgress::Interrupted());
        // EINVAL: a file system that has nothing to flush (some FUSE and special mounts).
        if (synced != 0 && errno != EINVAL) {
            ok = false;
            reason = SystemReason(SaveInProgress::Interrupted() ? EINTR : errno);
        }
    }
    if (::close(fd) != 0 && ok && errno != EINTR) {
        ok = false;
        reason = SystemReason(errno);
    }
    return ok;
}

// The rename itself on the disk: the folder's entry. Best effort: some file systems refuse
// an fsync of a folder, and the content is in place by now.
void SyncFolder(const fs::path& folder) {
    const std::string name = folder.empty() ? "." : folder.string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string WriteErrorMessage(const std::string& command, const std::string& path,
                              const std::string& reason) {
    return command + " Error: cannot write " + path + ": " + reason + ".";
}

std::string TemporaryName(const std::string& name, const std::string& tag) {
    const std::string suffix = ".~" + tag + ".tmp";
    std::string kept = name;
    if (kept.size() + suffix.size() > kMaxFileNameBytes) {
        std::size_t size = suffix.size() < kMaxFileNameBytes ? kMaxFileNameBytes - suffix.size() : 0;
        // Not inside a character: continuation bytes of UTF-8 are 10xxxxxx.
        while (size > 0 && (static_cast<unsigned char>(kept[size]) & 0xC0) == 0x80) --size;
        kept.resize(size);
    }
    return kept + suffix;
}

bool ReplaceFileContent(const std::string& path, const std::string& content,
                        std::string* reasonOut) {
    std::string ignored;
    std::string& reason = reasonOut ? *reasonOut : ignored;
    if (path.empty()) {
        reason = "no file name";
        return false;
    }
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path resolved = fs::canonical(target, ec);
        if (ec) {  // a dangling link: its target folder is unknown
            reason = "the link leads nowhere (" + ec.message() + ")";
            return false;
        }
        target = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        reason = std::strerror(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    if (target.filename().string().size() > kMaxFileNameBytes) {
        reason = std::strerror(ENAMETOOLONG);
        return false;
    }

    SaveInProgress save;
    fs::path temporary;
    if (!FreeTemporaryName(target, temporary, reason)) return false;
    if (!WriteNewFile(temporary, content, exists ? &old : nullptr, save, reason)) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Written and on the disk: a signal from here on lets the save complete (the rename is
    // one step) and ends the program after it.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        reason = SystemReason(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

}  // namespace quelm
