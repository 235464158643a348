// A measured voltammogram made ready for the curve store: the whole programme the file
// recorded (the rest at the first potential, every ramp between its vertices, every cycle
// chosen) as a programme of segments on the file's own points, with the waveform and sampling
// the instrument applied; or, as earlier imports did, one cycle cut to a scan mode
// (Estart -> vertex, or Estart -> vertex -> Estart) and resampled onto its uniform steps.
#pragma once

#include <string>
#include <vector>

#include "files/data_file.h"
#include "model/curve_store.h"
#include "model/parameters.h"

namespace quelm {

struct CurveChoice {
    int potentialColumn = -1;
    int currentColumn = -1;
    std::size_t segment = 0;  // index into DataTable::segments
    bool flipSign = false;    // flip once more, after the format's own sign conversion
    // Every cycle of the file one after the other (`segment` is then not read), else the one
    // cycle `segment`.
    bool allCycles = false;
    // One cycle cut to a scan mode, as earlier imports did (their curves and fits again).
    bool cutToScanMode = false;
    // The waveform and sampling the instrument applied, where the file does not record them.
    SweepWaveform waveform = SweepWaveform::kStaircase;
    StepSampling sampling = StepSampling::kEndOfStep;
    double sampleFraction = 0.5;
    int sampleCount = 10;
};

struct PreparedCurve {
    std::vector<double> x;  // the uniform programme, as BuildPotentialProgramme lays it out
    std::vector<double> y;  // current in A, reduction positive
    CurveExperiment experiment;
    bool scanRateKnown = false;
    // What was done to the file's points, one sentence each: what was left out, what was
    // resampled and why.
    std::vector<std::string> notes;
    bool cut = false;        // part of the cycle was left out
    bool shrunk = false;     // resampled to fewer points to fit the store
    // The whole programme: the segments of experiment.Segments, as the segment table writes
    // them (empty when the programme is one sweep, which E start, E end and the single scan
    // mode describe), and the sentence that says which waveform and sampling were taken and
    // why.
    std::string waveformNote;
};

// Sets the scan rate of a prepared curve (the Import dialog's, for a file that gives none):
// the holds of its programme keep their number of points.
void SetPreparedScanRate(PreparedCurve& curve, double scanRate);

// Raises RunError when the chosen columns or cycle cannot make a curve.
PreparedCurve PrepareMeasuredCurve(const DataTable& table, const CurveChoice& choice,
                                   int maxPoints);

}  // namespace quelm
