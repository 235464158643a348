// Instrument data files: the text exports of potentiostat software and any delimited table of
// numbers, read into one table of columns in V, A and s.
//
// ParseDataFile is a pure function of the file's bytes: it decodes the text (UTF-8 with or
// without BOM, UTF-16 with BOM, else Windows-1252), detects the format from the content, finds
// the header, the separator (comma, semicolon or tab) and the decimal mark, converts the units
// the header declares and lists the file's cycles (segments). Any fault raises RunError with a
// description that names the line; nothing else is read or written.
//
// Formats recognised by their content (each with its own header layout and current sign):
//   CH Instruments text export   "Potential/V, Current/A" after a parameter header;
//                                cathodic current positive, as Quelm's
//   EC-Lab ASCII (.mpt)          "EC-Lab ASCII FILE", "Nb header lines : N", tab separated;
//                                anodic current positive (IUPAC); "cycle number" column
//   Gamry (.DTA)                 "EXPLAIN", one "CURVEn TABLE" per cycle with a unit line;
//                                anodic current positive
//   Autolab NOVA ASCII           "WE(1).Current (A)" columns, a "Scan" column; anodic positive
//   PalmSens PSTrace CSV         "Date and time measurement:", a unit line "V,µA", scans side
//                                by side as column pairs; anodic positive
//   delimited text               optional header lines; the last text line before the numbers
//                                names the columns; the sign is taken as Quelm's
// and two binary or structured formats, recognised by their first bytes (files/native_files.h):
//   EC-Lab raw data (.mpr)       "BIO-LOGIC MODULAR FILE", modules of settings and data;
//                                anodic current positive
//   PalmSens session (.pssession) UTF-16 JSON of measurements with their method; anodic
//                                current positive
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/case_code.h"

namespace quelm {

enum class Quantity { kOther, kPotential, kCurrent, kTime, kCycle };

// Where a file's current sign convention is known from.
enum class SignSource {
    kNone,      // plain text: nothing says
    kFormat,    // the format's usual convention (the software's default)
    kRecorded,  // the file itself records it (Gamry CONVENTION, ...)
};

// The sign the curve itself shows: on a sweep the Faradaic and the charging current both
// flow in the sense of the sweep (oxidation while the potential rises), so a loop turning
// with the sweep means anodic current positive.
enum class DataSign { kUndecided, kAnodicPositive, kReductionPositive };

struct DataColumn {
    std::string name;  // as the header writes it (UTF-8), or "column k" without a header
    std::string unit;  // the unit the header declares ("mV", "µA"); empty when none
    Quantity quantity = Quantity::kOther;
    bool text = false;           // a column of words (no number in it); not selectable
    std::vector<double> values;  // converted to V, A or s; NaN where a row had no value
};

// Rows first..first + count - 1 of the table.
struct DataSegment {
    std::string name;  // "cycle 2", "CURVE3", "scan 1"
    std::size_t first = 0;
    std::size_t count = 0;
};

// What the file's header records about the experiment: NaN (or empty) where it records
// nothing. The import sets the Techniques and Instrument dialogs from what is known.
struct HeaderSettings {
    std::string technique;                   // as the file names it: "Cyclic Voltammetry"
    std::optional<TechniqueId> techniqueId;  // Quelm's technique for it, when it has one
    double stepPotential = NAN;              // V, the staircase's or the pulses' step
    double pulseHeight = NAN;                // V, differential or normal pulse amplitude
    double pulseWidth = NAN;                 // s
    double frequency = NAN;                  // Hz, square wave
    double amplitude = NAN;                  // V, square wave (half the peak-to-peak)
    double stepTime = NAN;                   // s, the time of one potential step
    double averagingWindow = NAN;            // the last part of each step averaged, 0 < w <= 1
    double area = NAN;                       // cm2, the electrode's area
    std::string reference;                   // the reference electrode: "Ag/AgCl"
    // Each item the header gave, in words, for the Import dialog and the Result window.
    std::vector<std::string> read;
};

struct DataTable {
    std::string format;  // "CH Instruments text", "EC-Lab text (.mpt)", ...
    std::vector<DataColumn> columns;
    std::size_t rows = 0;
    // The file's line of each row, for messages about a point; empty where the reader has no
    // lines to name. Four bytes a row: a data file holds at most 4194304 lines.
    std::vector<std::uint32_t> rowLines;
    std::vector<DataSegment> segments;  // at least one, covering the rows in order
    // The columns a user most likely wants (indices into columns; -1 when there is none).
    int potentialColumn = -1;
    int currentColumn = -1;
    int timeColumn = -1;
    // The file counts oxidation (anodic) currents positive; Quelm counts reduction positive.
    // This is the decision the import uses: the format's convention checked against the data
    // (DecideCurrentSign), never a silent guess.
    bool anodicPositive = false;
    SignSource signSource = SignSource::kNone;  // where the file's convention came from
    std::string signBasis;  // that source in words: "the header's CONVENTION", "EC-Lab's rule"
    DataSign dataSign = DataSign::kUndecided;  // what the curve itself shows
    bool signDoubtful = false;  // the data disagree with the file, or nobody can tell
    std::string signNote;       // the decision in one sentence, for the dialog and the results
    // What the reader did to the file's text that the user should know (a cut last line left
    // out, ...), one sentence each.
    std::vector<std::string> notes;
    double headerScanRate = 0.0;  // V/s as the header states it; 0 when it does not
    // How the header says the current of each potential step was sampled: the mean over its
    // last headerSampleFraction (1: the whole step; 0 when the header does not say), and the
    // header's words for it. A fraction that ends before the step's end is not recorded here.
    double headerSampleFraction = 0.0;
    bool headerEndOfStep = false;  // the header says: the current at the step's end
    std::string headerSampling;
    // Seconds the header says the cell rested at the first potential before the first
    // recorded point (CH Instruments' "Quiet Time (sec)"); 0 when it does not.
    double headerRestTime = 0.0;
    HeaderSettings settings;           // the technique and settings the header records
    std::vector<std::string> preview;  // the first lines of the file as text
    std::string sha256;  // of the file's bytes, set by whoever read them (files/sha256.h)
};

// The file's text as UTF-8, from its bytes; raises RunError for a file that is not text.
std::string DecodeText(std::string_view bytes);

// The whole reader: bytes in, table out, or RunError.
DataTable ParseDataFile(std::string_view bytes);

// The sign the potentials and currents show over the given segments (DataSign above): the
// sum of (I - I0) dE over each segment against the sum of its magnitudes, I0 the segment's
// first current; a ratio within +-0.2 cannot tell.
DataSign SignFromData(const std::vector<double>& potentials, const std::vector<double>& currents,
                      const std::vector<DataSegment>& segments, double* ratio = nullptr);

// The current sign the import uses: the file's convention (signSource) checked against the
// curve (SignFromData on the guessed columns). A recorded convention holds against the curve,
// a format's default gives way to a clear curve, plain text takes the curve's; any
// disagreement or a curve that cannot tell sets signDoubtful. Writes signNote.
DataTable DecideCurrentSign(DataTable table);

// The cycles of a list of potentials: a new cycle starts where the potential, having gone
// out and come back to its start, heads out again. Returns the segments (at least one).
std::vector<DataSegment> SplitCycles(const std::vector<double>& potentials, std::size_t first,
                                     std::size_t count);

}  // namespace quelm
