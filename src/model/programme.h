// Potential programmes of any shape: a list of segments, each a ramp from one potential to
// another or a hold at a potential for a time, as potentiostat software describes a
// voltammogram (initial E, vertex 1, vertex 2, ..., final E, number of cycles), with an
// optional rest at the first potential before the first recorded point.
//
// The points lie on the lattice of the potential step anchored at the programme's first
// potential, E(k) = E1 + (Estep |k|) * (the first ramp's direction, or its opposite for
// k < 0), so a potential visited again is the same number each time, and the programmes of the
// scan modes (single: E start -> E end; cycle: and back; 2 cycles: that twice) give the very
// points of BuildPotentialProgramme. A ramp records every lattice point from its first
// potential to its last, both included (so a turning point between two ramps is written twice
// and takes no time, as in the scan modes; a ramp that starts one step past the last
// potential does not repeat it); a hold records one point every Estep / v at its potential.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/parameters.h"

namespace quelm {

// The points of a programme and what each one's time is.
struct ProgrammePoints {
    std::vector<double> E;
    // 1 for a point of a hold (it lasts Estep / v although its potential does not change), 0
    // for a ramp's point (its time follows the potential change from the point before).
    std::vector<char> held;
    // +1 / -1: the direction of the ramp the point belongs to; 0 in a hold.
    std::vector<int> direction;
    // The points up to the end of the first ramp (its turning point), the holds before it
    // included; all of them when there is no ramp.
    int firstSegmentPoints = 0;
};

// The sweep runs the segments; the other techniques (and an empty list) the scan mode's
// programme.
inline bool UsesSegments(const ParameterSet& params) {
    return params.Technique == TechniqueId::kSweep && !params.Segments.empty();
}

// The points of params.Segments at params.Estep. Raises RunError for a step that is not above
// 0, a hold shorter than one point or a programme beyond `maxPoints`.
ProgrammePoints LayProgramme(const ParameterSet& params, int maxPoints);

// Ramps through the potentials in order, the whole path run `cycles` times (each cycle
// starts where the one before ended: the joint is written twice, as a turning point).
std::vector<ProgrammeSegment> VertexProgramme(const std::vector<double>& vertices, int cycles);

// The segment table as text: "ramp E1 E2" and "hold E t" separated by ';' (volts, seconds).
std::string SegmentText(const std::vector<ProgrammeSegment>& segments);
// Its reading; empty text is no segment. On a fault, nothing and the fault in `error`.
std::optional<std::vector<ProgrammeSegment>> ReadSegmentText(const std::string& text,
                                                             std::string& error);

}  // namespace quelm
