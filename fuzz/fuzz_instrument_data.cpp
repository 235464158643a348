// The instrument data reader (every text format it recognises: CH Instruments, EC-Lab, Gamry,
// Autolab NOVA, PalmSens PSTrace and delimited text): any bytes give a consistent table or
// a RunError, nothing else; the curve prepared from it (the whole programme, and the earlier
// one cycle cut to a scan mode) is a RunError or as many currents as its programme lays points.
#include "data_table_checks.h"
#include "model/run_error.h"

using namespace quelm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DataTable table;
    try {
        table = ParseDataFile(fuzz::AsText(data, size));
    } catch (const RunError&) {
        return 0;  // refused with its description
    }
    fuzz::CheckTable(table);
    return 0;
}
