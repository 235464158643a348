// The instrument software's own files, read without an export to text.
//
// EC-Lab raw data (.mpr), as the users of the format have described it in public (the magic,
// the module headers, the data module's column identifiers):
//   bytes 0..51   "BIO-LOGIC MODULAR FILE" 0x1A, 25 blanks, 4 zero bytes
//   then modules, each "MODULE", a short name (10 bytes, "VMP Set   ", "VMP data  ", ...),
//   a long name (25 bytes), and
//     up to EC-Lab 11.4x:  length (u32), version (u32), date (8 bytes), the module's bytes
//     from EC-Lab 11.50:   0xFFFFFFFF (u32), length (u32), version (u32), a u32, date (8
//                          bytes), the module's bytes
//   all numbers little-endian. The data module ("VMP data"): rows (u32) at 0, columns (u8) at
//   4, the columns' identifiers (u16 each) from 5; its rows from byte 0x195 (version 2) or
//   0x196 (version 3), each row the columns' values packed in their order (flag columns share
//   one byte). The settings module ("VMP Set") starts with the technique's identifier (u8).
//   A module version, column identifier or unit the reader does not know is refused, naming
//   it: its width is unknown, so no row after it could be read.
// PalmSens session (.pssession): UTF-16 text of one JSON object whose "Measurements" each hold
//   a "Title", the "Method" as "KEY=value" lines (METHOD_ID, E_STEP, SCANRATE, E_PULSE,
//   T_PULSE, FREQ, E_AMP, ...) and a "DataSet" whose "Values" are arrays with a "Type"
//   ("PalmSens.Data.DataArrayPotentials", "...Currents", "...Time"), a "Unit" with its own
//   "Type" ("PalmSens.Units.MicroAmpere") and "DataValues" of objects with the value in "V".
//   The software writes a stray character after the object; anything after it is ignored.
//
// Both return a table that ParseDataFile finishes (empty cycles, the current sign); both raise
// RunError naming the byte or the field for a file they cannot read.
#pragma once

#include <string>
#include <string_view>

#include "files/data_file.h"

namespace quelm {

// Whether the bytes are one of these files (by their first bytes): files without the lines
// of a text export, so the line-shape bounds of text (files/bounded_read.h) do not apply.
bool IsNativeDataFile(std::string_view bytes);

// Whether the bytes start as an EC-Lab raw data file.
bool IsMprFile(std::string_view bytes);
DataTable ReadMprFile(std::string_view bytes);

// Whether decoded text is a PalmSens session (a JSON object with "Measurements").
bool IsPsSessionText(std::string_view text);
DataTable ReadPsSessionText(std::string_view text);

}  // namespace quelm
