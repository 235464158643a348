#include "model/programme.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {

ProgrammePoints LayProgramme(const ParameterSet& params, int maxPoints) {
    const std::vector<ProgrammeSegment>& segments = params.Segments;
    const double step = std::fabs(params.Estep);
    if (!(step > 0.0)) throw RunError(failure::kDivisionByZero);
    ProgrammePoints out;
    if (segments.empty()) return out;
    const double origin = segments.front().Ebegin;
    // The first ramp's direction orients the lattice, as ScanSign does for the scan modes.
    double sign = -1.0;
    for (const ProgrammeSegment& s : segments)
        if (s.kind == ProgrammeSegment::Kind::kRamp && s.Eend != s.Ebegin) {
            sign = s.Eend > s.Ebegin ? 1.0 : -1.0;
            break;
        }
    // The lattice point k and its potential, computed as BuildPotentialProgramme does.
    auto index = [&](double E) { return RoundToInt16(Div(E - origin, step) * sign); };
    auto potential = [&](int k) {
        return k >= 0 ? origin + step * k * sign : origin + step * (-k) * -sign;
    };
    auto add = [&](double E, char held, int direction) {
        if (static_cast<int>(out.E.size()) >= maxPoints) throw RunError(failure::kSubscript);
        out.E.push_back(E);
        out.held.push_back(held);
        out.direction.push_back(direction);
    };
    const double pointTime = Div(step, params.ScanRate);
    for (std::size_t n = 0; n < segments.size(); ++n) {
        const ProgrammeSegment& s = segments[n];
        if (s.kind == ProgrammeSegment::Kind::kHold) {
            const int count = RoundToInt16(Div(s.duration, pointTime));
            if (count < 1)
                throw RunError("the hold at " + NumberText(s.Ebegin) + " V for " +
                               NumberText(s.duration) +
                               " s is shorter than one point (E step / v)");
            const double E = potential(index(s.Ebegin));
            for (int i = 0; i < count; ++i) add(E, 1, 0);
        } else {
            const int a = index(s.Ebegin);
            const int b = index(s.Eend);
            const int d = b >= a ? 1 : -1;
            const int direction = b == a ? 0 : (d * sign > 0 ? 1 : -1);
            for (int k = a;; k += d) {
                add(potential(k), 0, direction);
                if (k == b) break;
            }
        }
        // Up to the end of the first ramp: a hold before it (a recorded rest) is part of the
        // first sweep, as its turning point ends it.
        if (out.firstSegmentPoints == 0 &&
            (s.kind == ProgrammeSegment::Kind::kRamp || n + 1 == segments.size()))
            out.firstSegmentPoints = static_cast<int>(out.E.size());
    }
    return out;
}

std::vector<ProgrammeSegment> VertexProgramme(const std::vector<double>& vertices, int cycles) {
    std::vector<ProgrammeSegment> out;
    if (vertices.size() < 2) return out;
    for (int c = 0; c < cycles; ++c)
        for (std::size_t i = 1; i < vertices.size(); ++i)
            out.push_back({ProgrammeSegment::Kind::kRamp, vertices[i - 1], vertices[i], 0.0});
    return out;
}

std::string SegmentText(const std::vector<ProgrammeSegment>& segments) {
    std::string out;
    for (const ProgrammeSegment& s : segments) {
        if (!out.empty()) out += "; ";
        if (s.kind == ProgrammeSegment::Kind::kHold)
            out += "hold " + ExactNumberText(s.Ebegin) + " " + ExactNumberText(s.duration);
        else
            out += "ramp " + ExactNumberText(s.Ebegin) + " " + ExactNumberText(s.Eend);
    }
    return out;
}

std::optional<std::vector<ProgrammeSegment>> ReadSegmentText(const std::string& text,
                                                             std::string& error) {
    std::vector<ProgrammeSegment> out;
    std::stringstream all(text);
    std::string item;
    int number = 0;
    while (std::getline(all, item, ';')) {
        ++number;
        std::stringstream words(item);
        std::string kind, first, second, extra;
        words >> kind >> first >> second >> extra;
        if (kind.empty()) continue;
        const std::string where = "segment " + std::to_string(number) + " (\"" + item + "\")";
        if ((kind != "ramp" && kind != "hold") || second.empty() || !extra.empty()) {
            error = where + " is not \"ramp E1 E2\" or \"hold E t\"";
            return std::nullopt;
        }
        double a = 0.0, b = 0.0;
        try {
            a = ReadNumberStrict(first);
            b = ReadNumberStrict(second);
        } catch (const RunError&) {
            error = where + " holds a value that is not a number";
            return std::nullopt;
        }
        if (kind == "hold") {
            if (!(b > 0.0)) {
                error = where + " holds for no time";
                return std::nullopt;
            }
            out.push_back({ProgrammeSegment::Kind::kHold, a, a, b});
        } else {
            out.push_back({ProgrammeSegment::Kind::kRamp, a, b, 0.0});
        }
    }
    return out;
}

}  // namespace quelm
