// Reading a whole input file safely: the one way every reader of the program (instrument data
// files, curve files, sessions, batch scripts) takes a file's bytes.
//
// A name can lead to anything: a FIFO (open() waits for a writer), a device (/dev/zero never
// ends), a folder, a file of /proc or /sys (a size of 0 and content made up on each read, or
// /proc/self/mem, whose reads fail), a sparse file of a gigabyte. So the file's type is
// checked before any open that could block (lstat/stat, then open with O_NONBLOCK and fstat
// on what was opened), its size before reading, and the text's shape (line length, fields in
// a line, lines) before any parser splits it. Every refusal and every failed system call
// raises RunError with the file's name and what it is, or the system's reason.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "model/run_error.h"

namespace quelm {

// A refused or failed read: the description names the file; `Reason` is what is said about
// it without its name ("it is a folder, not a regular file", "Input/output error"), for the
// messages that name the file themselves.
class FileReadError : public RunError {
  public:
    FileReadError(const std::string& description, std::string reason)
        : RunError(description), reason_(std::move(reason)) {}
    const std::string& Reason() const { return reason_; }

  private:
    std::string reason_;
};

// The bounds of one kind of input. A zero bound is not checked.
struct ReadLimits {
    std::size_t maxBytes = 0;      // the file's size
    std::size_t maxLineBytes = 0;  // one line, without its line end
    std::size_t maxFields = 0;     // fields of one line: separators (, ; tab) + 1
    std::size_t maxLines = 0;      // lines of the file
    std::string sizeText;          // the size limit as the message says it ("64 MB")
};

// What a name that is not a regular file leads to, in words ("a FIFO (named pipe)", "a
// folder", "a character device", "a file of the system's /proc"), without opening it; nothing
// for a regular file or a name that leads nowhere (the open then says why).
std::optional<std::string> SpecialFileKind(const std::string& path);

// The whole content of the regular file at `path`, within `limits`. Raises FileReadError:
//   "cannot open PATH: it is a FIFO (named pipe), not a regular file"
//   "cannot open PATH: No such file or directory"          (the system's reason)
//   "cannot read PATH: Input/output error"
//   "PATH is larger than 64 MB (1073741824 bytes)"
//   "line 1 of PATH is longer than 1048576 characters"     (and fields, lines)
std::string ReadFileBounded(const std::string& path, const ReadLimits& limits);

// The shape checks of ReadFileBounded on text already in memory (standard input, a string);
// `name` names the source in the message.
void CheckTextShape(const std::string& text, const ReadLimits& limits, const std::string& name);

}  // namespace quelm

namespace quelm {

// The bounds of each input, in one place.
// An instrument's data file: a voltammogram export is far smaller than 64 MB; a line of
// PSTrace's side-by-side scans holds a few thousand characters.
inline ReadLimits DataFileLimits() {
    return {64u << 20, 1u << 20, 4096, 1u << 22, "64 MB"};
}
// A curve file: two numbers a line, at most the store's points.
inline ReadLimits CurveFileLimits() {
    return {16u << 20, 1u << 16, 1024, 1u << 20, "16 MB"};
}
// A session file: sections of "name = value" lines, bounded as a whole.
inline ReadLimits SessionFileLimits() {
    return {1u << 20, 0, 0, 0, "1 MB"};
}
// A batch script: statements, one a line, bounded as a whole.
inline ReadLimits ScriptFileLimits() {
    return {16u << 20, 0, 0, 0, "16 MB"};
}

}  // namespace quelm
