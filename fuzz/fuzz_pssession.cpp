// The PalmSens .pssession reader (UTF-16 JSON): any bytes give a consistent table or a
// RunError, however deep or cut the JSON.
#include "data_table_checks.h"
#include "model/run_error.h"

using namespace quelm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DataTable table;
    try {
        table = ParseDataFile(fuzz::AsText(data, size));
    } catch (const RunError&) {
        return 0;
    }
    fuzz::CheckTable(table);
    return 0;
}
