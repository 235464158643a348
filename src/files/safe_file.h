// Replacing a file's whole content so that a failure never destroys what was there.
#pragma once

#include <string>

namespace quelm {

// The longest file name (one path component, in bytes) the program writes: the limit of the
// usual Linux file systems (ext4, tmpfs, btrfs, xfs).
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Writes `content` into a new file in the folder of `path` and renames it into place, so a
// cancelled, failing or interrupted write leaves an existing file as it was. The new file has
// the old one's owner and group where the system permits it and its permission bits from the
// moment it exists, and is flushed to the disk (fsync) before the rename. A symbolic link at
// `path` is kept: its target is replaced; other hard links keep the old content. SIGTERM,
// SIGINT and SIGHUP during the write stop it ("Interrupted system call"), remove the
// temporary file and then take their course. Returns false on any failure, with the system's
// reason in `reason` when given ("Permission denied", "No space left on device", "Is a
// directory"); the temporary file is then removed.
bool ReplaceFileContent(const std::string& path, const std::string& content,
                        std::string* reason = nullptr);

// The name of the temporary file beside `name` (a file name without folder), tagged with
// `tag`: "<name>.~<tag>.tmp", with the name shortened at its end (at a character boundary of
// UTF-8) so that the whole stays within kMaxFileNameBytes.
std::string TemporaryName(const std::string& name, const std::string& tag);

// The message of a failed write: "<command> Error: cannot write <path>: <reason>."
std::string WriteErrorMessage(const std::string& command, const std::string& path,
                              const std::string& reason);

}  // namespace quelm
