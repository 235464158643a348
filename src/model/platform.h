// The services the engines and commands need from the platform, as interfaces, so every
// command runs headless in a test. The Qt layer and the batch runner implement them.
#pragma once

#include <string>

namespace quelm {

// A message box with a single OK button and the application's default title.
class MessageBox {
  public:
    virtual ~MessageBox() = default;
    virtual void Show(const std::string& text) = 0;
};

// The file-open / file-save dialog. The filter alternates descriptions and patterns separated
// by vertical bars ("csv|*.csv|all|*.*"). Returns an empty name when cancelled.
class FileDialog {
  public:
    virtual ~FileDialog() = default;
    virtual std::string OpenFileName(const std::string& filter) = 0;
    virtual std::string SaveFileName(const std::string& filter) = 0;
};

// Seconds since midnight, with fractions.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double SecondsSinceMidnight() = 0;
};

// The seconds between two clock readings of seconds since midnight; a command that runs
// across midnight reads a smaller end than start and gets end + 86400 - start.
inline double ElapsedSeconds(double start, double end) {
    const double elapsed = end - start;
    return elapsed < 0.0 ? elapsed + 86400.0 : elapsed;
}

// The mouse pointer of the main window.
class Cursor {
  public:
    virtual ~Cursor() = default;
    virtual void ShowWait() = 0;
    virtual void Restore() = 0;
};

}  // namespace quelm
