// Number text: how the program reads numbers from dialog fields and writes them into
// captions, the Result window and files. Every subsystem goes through these functions.
#pragma once

#include <string>
#include <string_view>

namespace quelm {

// Lenient reading of a dialog field: leading blanks skipped, the longest leading part that
// forms a number (sign, digits, one decimal point, exponent with e/E) is taken, the rest
// ignored; a text without such a part reads as 0. "." is the decimal separator. A number
// beyond the double range raises RunError("Overflow"); one too small for it reads as 0.
double ReadNumber(std::string_view text);

// Strict reading: the whole text (blanks around it allowed) must be a number; otherwise
// raises RunError("Type mismatch").
double ReadNumberStrict(std::string_view text);

// Display pattern formatting, e.g. "0.###e-#", "#.###e-#", "0.##e-0", "0.####", "0.####E-0",
// "0.##", "0E-0", "0". 0 = digit always written, # = digit written only when significant,
// the decimal point is always written, e-/E- writes the exponent with a sign only when it is
// negative. Rounds halves away from zero on the value's 15-significant-digit decimal form, so
// a typed 0.0012345 shows as "1.235e-3". FormatNumber(0.001, "0.###e-#") == "1.e-3".
std::string FormatNumber(double value, std::string_view pattern);

// General number form without print blanks: shortest form with up to 15 significant digits,
// no leading zero before the decimal point (".3", "-.3"), exponent form with "E", sign and at
// least two digits below 1E-04 and from 1E+15 on ("1E-06", "1.5E+20"). Used for dialog texts
// written by the program (e.g. the import's write-back of Estart).
std::string NumberText(double value);

// A number as a dialog field written by NumberText holds it: the value of its 15-digit text.
// For the numbers the program computes and then shows (the step time E step / v, an import's
// potentials), so what runs is what the dialog displays and a session reopened gives again.
double ShownNumber(double value);

// The general form with as many significant digits as reading it back needs to give the same
// double: the 15-digit form of NumberText when that reads back exactly, else 16 or 17 digits
// ("1.7976931348623157E+308", ".30000000000000004"). Used for every number written into a
// file or a field that the program reads again.
std::string ExactNumberText(double value);

// A number the program writes into a dialog field, as the field shows it: the general form of
// NumberText with at most six significant digits, trailing zeros dropped (".00541992" for
// .005419921875, "1.44013E-05"). The field keeps the full value beside it (TextBox::SetNumber).
std::string FieldNumberText(double value);

// The short form of the standard stream (six significant digits, "0.3", "1e-05", "1.125"), for
// the values quoted in the error messages of the digital engines' checks.
std::string ShortNumberText(double value);

// The print form of a number in the Result window: a blank before a non-negative number (a
// minus sign takes its place otherwise), the general form, and one blank after.
std::string PrintNumber(double value);
// The same with the exact form, for the lines of files (curve files, the parameter report).
std::string PrintNumberExact(double value);

}  // namespace quelm
