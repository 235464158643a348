// The EC-Lab .mpr reader: any bytes after the file's magic give a consistent table or a
// RunError. The magic is put in front of every input, so the mutations reach the modules.
#include <string>

#include "data_table_checks.h"
#include "model/run_error.h"

using namespace quelm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string kMagic = "BIO-LOGIC MODULAR FILE\x1a";
    std::string bytes(fuzz::AsText(data, size));
    if (bytes.compare(0, kMagic.size(), kMagic) != 0) bytes.insert(0, kMagic);
    DataTable table;
    try {
        table = ParseDataFile(bytes);
    } catch (const RunError&) {
        return 0;
    }
    fuzz::CheckTable(table);
    return 0;
}
