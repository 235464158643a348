// The one run-time failure type of the program, and checked arithmetic that raises it.
//
// Engines compute with these helpers instead of letting inf/NaN flow silently; each engine
// catches RunError at its boundary and reports it with its own context text.
#pragma once

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace quelm {

// What went wrong, as a kind; the description shown to the user is built from it. The first
// five are the arithmetic and index failures whose texts users have always seen between
// "CV Error: " and "!"; the next name the numerical failures of the newer engines for what
// they are; kDescribed carries a text of its own (a file's line, a menu item's name).
enum class FailureKind {
    kDivisionByZero,
    kOverflow,
    kInvalidArgument,
    kSubscript,
    kTypeMismatch,
    kSingularMatrix,  // a linear system that cannot be factorised
    kNoRoot,          // a root sought in an interval whose ends do not enclose it
    kGridTooLarge,    // the grid a run needs exceeds the engine's limit
    kStopped,         // the user asked the run to stop
    kDescribed,
};

// The description of a failure kind (kDescribed has none of its own).
inline const char* FailureText(FailureKind kind) {
    switch (kind) {
        case FailureKind::kDivisionByZero:
            return "Division by zero";
        case FailureKind::kOverflow:
            return "Overflow";
        case FailureKind::kInvalidArgument:
            return "Invalid procedure call or argument";
        case FailureKind::kSubscript:
            return "Subscript out of range";
        case FailureKind::kTypeMismatch:
            return "Type mismatch";
        case FailureKind::kSingularMatrix:
            return "Singular matrix";
        case FailureKind::kNoRoot:
            return "No root in the search interval";
        case FailureKind::kGridTooLarge:
            return "Grid too large";
        case FailureKind::kStopped:
            return "Stopped by the user";
        case FailureKind::kDescribed:
            break;
    }
    return "";
}

class RunError : public std::runtime_error {
  public:
    explicit RunError(FailureKind kind) : std::runtime_error(FailureText(kind)), kind_(kind) {}
    // A failure described in its own words (kDescribed).
    explicit RunError(const std::string& description)
        : std::runtime_error(description), kind_(FailureKind::kDescribed) {}
    FailureKind Kind() const { return kind_; }
    std::string Description() const { return what(); }

  private:
    FailureKind kind_;
};

// A run ended because the user asked it to stop (Progress::StopRequested). It is a RunError
// so every boundary that catches failures also ends a stopped run cleanly; a boundary that
// wants to say "stopped" instead of "failed" catches it first.
class RunStopped : public RunError {
  public:
    RunStopped() : RunError(FailureKind::kStopped) {}
};

// What an engine shows when its run failed: "<context> Error: <description>! Please try again
// by other initial values." The wording is the one users have always seen; keep it as it is.
inline std::string TryAgainMessage(const std::string& context, const std::string& description) {
    return context + " Error: " + description + "! Please try again by other initial values.";
}

// The kinds by their short names, as the engines raise them: RunError(failure::kOverflow).
namespace failure {
inline constexpr FailureKind kDivisionByZero = FailureKind::kDivisionByZero;
inline constexpr FailureKind kOverflow = FailureKind::kOverflow;
inline constexpr FailureKind kInvalidArgument = FailureKind::kInvalidArgument;
inline constexpr FailureKind kSubscript = FailureKind::kSubscript;
inline constexpr FailureKind kTypeMismatch = FailureKind::kTypeMismatch;
inline constexpr FailureKind kSingularMatrix = FailureKind::kSingularMatrix;
inline constexpr FailureKind kNoRoot = FailureKind::kNoRoot;
inline constexpr FailureKind kGridTooLarge = FailureKind::kGridTooLarge;
}  // namespace failure

// A non-finite result is an overflow (or an invalid operation that produced NaN).
inline double Checked(double value) {
    if (std::isnan(value)) throw RunError(failure::kInvalidArgument);
    if (std::isinf(value)) throw RunError(failure::kOverflow);
    return value;
}

inline double Div(double numerator, double denominator) {
    if (denominator == 0.0) throw RunError(failure::kDivisionByZero);
    return Checked(numerator / denominator);
}

inline double Log(double x) {
    if (!(x > 0.0)) throw RunError(failure::kInvalidArgument);
    return std::log(x);
}

inline double Sqrt(double x) {
    if (x < 0.0 || std::isnan(x)) throw RunError(failure::kInvalidArgument);
    return std::sqrt(x);
}

inline double Exp(double x) {
    return Checked(std::exp(Checked(x)));
}

inline double Pow(double base, double exponent) {
    if (base == 0.0 && exponent < 0.0) throw RunError(failure::kDivisionByZero);
    if (base < 0.0 && exponent != std::floor(exponent)) throw RunError(failure::kInvalidArgument);
    return Checked(std::pow(base, exponent));
}

// Rounds to the nearest integer, halves to the even neighbour (the program's one rounding
// rule for counts); fails with an overflow outside the range of int.
inline int RoundToInt(double x) {
    Checked(x);
    double r = std::nearbyint(x);  // default rounding mode: to nearest, ties to even
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min())
        throw RunError(failure::kOverflow);
    return static_cast<int>(r);
}

// The same into a 16-bit count (point counts and grid sizes are 16-bit in the model).
inline int RoundToInt16(double x) {
    Checked(x);
    double r = std::nearbyint(x);
    if (r > 32767.0 || r < -32768.0) throw RunError(failure::kOverflow);
    return static_cast<int>(r);
}

}  // namespace quelm
