// What every table the instrument data reader returns must satisfy, whatever the bytes were.
#pragma once

#include "files/data_file.h"
#include "files/measured_curve.h"
#include "fuzz_support.h"
#include "model/programme.h"
#include "model/run_error.h"

namespace quelm::fuzz {

inline void CheckTable(const DataTable& table) {
    for (const DataColumn& column : table.columns)
        Require(column.values.size() == table.rows, "every column has every row");
    Require(!table.segments.empty(), "at least one segment");
    // Cycles follow each other; one that starts at a turning point shares that row with the
    // cycle before; a cycle without a point is not offered, so the rows may have gaps.
    std::size_t next = table.segments.front().first;
    for (const DataSegment& segment : table.segments) {
        Require(segment.first + 1 >= next, "segments in the order of the rows");
        Require(segment.count > 0, "no empty segment offered");
        next = segment.first + segment.count;
    }
    Require(next <= table.rows, "segments within the rows");
    const int columns = static_cast<int>(table.columns.size());
    for (int index : {table.potentialColumn, table.currentColumn, table.timeColumn})
        Require(index >= -1 && index < columns, "chosen columns exist");
    Require(table.potentialColumn >= 0 && table.currentColumn >= 0, "a curve's columns chosen");
    Require(!table.signNote.empty(), "the sign decision is stated");
    // The curve prepared from it: the whole programme, and the earlier one cycle cut to a
    // scan mode.
    for (bool cut : {false, true}) {
        CurveChoice choice{table.potentialColumn, table.currentColumn, 0, false};
        choice.allCycles = true;
        choice.cutToScanMode = cut;
        try {
            const PreparedCurve m = PrepareMeasuredCurve(table, choice, 4000);
            Require(m.x.size() == m.y.size() && m.y.size() <= 4000 &&
                        static_cast<int>(m.y.size()) == m.experiment.NP,
                    "a prepared curve has a current at every point of its programme");
            if (!m.experiment.Segments.empty()) {
                ParameterSet p;
                p.Estep = m.experiment.Estep;
                p.ScanRate = m.experiment.ScanRate;
                p.Segments = m.experiment.Segments;
                Require(LayProgramme(p, 4000).E == m.x, "the programme lays the curve's points");
            }
        } catch (const RunError&) {
        }
    }
}

}  // namespace quelm::fuzz
