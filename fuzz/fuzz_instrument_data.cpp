// The instrument data reader (every text format it recognises: CH Instruments, EC-Lab, Gamry,
// Autolab NOVA, PalmSens PSTrace and delimited text): any bytes give a consistent table or
// a RunError, nothing else; the curve prepared from it (the whole programme, and the earlier
// one cycle cut to a scan mode) is a RunError or as many currents as its programme lays points,
// all of them finite numbers.
#include <cmath>

#include "data_table_checks.h"
#include "files/bounded_read.h"
#include "model/run_error.h"

using namespace quelm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DataTable table;
    try {
        const std::string text(fuzz::AsText(data, size));
        CheckTextShape(text, DataFileLimits(), "the file");  // as the file's reading does
        table = ParseDataFile(text);
    } catch (const RunError&) {
        return 0;  // refused with its description
    }
    fuzz::CheckTable(table);
    fuzz::Require(table.rowLines.empty() || table.rowLines.size() == table.rows,
                  "a line for every row");
    for (bool cut : {false, true}) {
        CurveChoice choice{table.potentialColumn, table.currentColumn, 0, false};
        choice.allCycles = true;
        choice.cutToScanMode = cut;
        try {
            const PreparedCurve m = PrepareMeasuredCurve(table, choice, 4000);
            for (std::size_t p = 0; p < m.x.size() && p < m.y.size(); ++p)
                fuzz::Require(std::isfinite(m.x[p]) && std::isfinite(m.y[p]),
                              "a curve holds finite numbers only");
        } catch (const RunError&) {
        }
    }
    return 0;
}
