#include "files/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/run_error.h"

#if defined(__linux__)
#include <sys/vfs.h>
#endif

namespace quelm {
namespace {

std::string SystemReason(int error) {
    return error ? std::strerror(error) : "unknown error";
}

const char* KindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (!S_ISREG(mode)) return "not a plain file";
    return nullptr;
}

#if defined(__linux__)
// The pseudo file systems whose files report a size of 0 (or any size) and make their
// content up on each read; none holds a user's data. Magic numbers of <linux/magic.h>.
const char* KindOfFileSystem(long type) {
    switch (static_cast<unsigned long>(type)) {
        case 0x9fa0: return "a file of the system's /proc";          // PROC_SUPER_MAGIC
        case 0x62656572: return "a file of the system's /sys";       // SYSFS_MAGIC
        case 0x64626720: return "a file of the system's debugfs";    // DEBUGFS_MAGIC
        case 0x73636673: return "a file of the system's securityfs"; // SECURITYFS_MAGIC
        case 0x27e0eb: return "a file of the system's cgroup";       // CGROUP_SUPER_MAGIC
        case 0x63677270: return "a file of the system's cgroup";     // CGROUP2_SUPER_MAGIC
        case 0x74726163: return "a file of the system's tracefs";    // TRACEFS_MAGIC
        default: return nullptr;
    }
}
#endif

FileReadError CannotOpen(const std::string& path, const std::string& reason) {
    return FileReadError("cannot open " + path + ": " + reason, reason);
}

FileReadError CannotRead(const std::string& path, const std::string& reason) {
    return FileReadError("cannot read " + path + ": " + reason, reason);
}

FileReadError NotRegular(const std::string& path, const std::string& kind) {
    return CannotOpen(path, "it is " + kind + ", not a regular file");
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string> SpecialFileKind(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    if (const char* kind = KindOfMode(info.st_mode)) return std::string(kind);
#if defined(__linux__)
    struct statfs system {};
    if (::statfs(path.c_str(), &system) == 0)
        if (const char* kind = KindOfFileSystem(static_cast<long>(system.f_type)))
            return std::string(kind);
#endif
    return std::nullopt;
}

void CheckTextShape(const std::string& text, const ReadLimits& limits, const std::string& name) {
    std::size_t line = 1, lineBytes = 0, fields = 1;
    auto where = [&] { return "line " + std::to_string(line) + " of " + name; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            lineBytes = 0;
            fields = 1;
            if (limits.maxLines && line > limits.maxLines && i + 1 < text.size())
                throw RunError(name + " holds more than " + std::to_string(limits.maxLines) +
                               " lines");
            continue;
        }
        if (limits.maxLineBytes && ++lineBytes > limits.maxLineBytes)
            throw RunError(where() + " is longer than " + std::to_string(limits.maxLineBytes) +
                           " characters");
        if ((c == ',' || c == ';' || c == '\t') && limits.maxFields && ++fields > limits.maxFields)
            throw RunError(where() + " holds more than " + std::to_string(limits.maxFields) +
                           " fields");
    }
}

std::string ReadFileBounded(const std::string& path, const ReadLimits& limits) {
    if (path.empty()) throw FileReadError("no file name", "no file name");
    // The type first, from the name alone: an open() of a FIFO waits for a writer.
    if (auto kind = SpecialFileKind(path)) throw NotRegular(path, *kind);

    Descriptor file;
    errno = 0;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) throw CannotOpen(path, SystemReason(errno));
    // What was opened, which may differ from what the name led to a moment before.
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        throw CannotRead(path, SystemReason(errno));
    if (const char* kind = KindOfMode(info.st_mode)) throw NotRegular(path, kind);
#if defined(__linux__)
    struct statfs system {};
    if (::fstatfs(file.fd, &system) == 0)
        if (const char* kind = KindOfFileSystem(static_cast<long>(system.f_type)))
            throw NotRegular(path, kind);
#endif
    const auto size = static_cast<unsigned long long>(info.st_size);
    auto tooLarge = [&](unsigned long long bytes) {
        const std::string reason = "the file is larger than " + limits.sizeText + " (" +
                                   std::to_string(bytes) + " bytes)";
        return FileReadError(path + ": " + reason, reason);
    };
    if (limits.maxBytes && size > limits.maxBytes) throw tooLarge(size);

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw CannotRead(path, SystemReason(errno));
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the same bound.
        if (limits.maxBytes && bytes.size() + static_cast<std::size_t>(got) > limits.maxBytes)
            throw tooLarge(bytes.size() + static_cast<std::size_t>(got));
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    try {
        CheckTextShape(bytes, limits, "the file");
    } catch (const RunError& e) {
        throw FileReadError(path + ": " + e.Description(), e.Description());
    }
    return bytes;
}

}  // namespace quelm
