// Physical and numeric constants, exactly as the program has always used them.
#pragma once

namespace quelm {

inline constexpr double kFaraday = 96484.6;       // C/mol
inline constexpr double kGasConstant = 8.31441;   // J/(mol K)
inline constexpr double kPi = 3.141592654;        // the program's pi, not M_PI
inline constexpr double kCelsiusOffset = 273.14;  // degrees C to K as entered in the dialog

// Fixed bounds of the model's tables.
inline constexpr int kMaxPoints = 4000;
inline constexpr int kMaxCurves = 6;
inline constexpr int kMaxSpecies = 6;
inline constexpr int kMaxCharge = 3;
inline constexpr int kMaxChem = 4;
inline constexpr int kMaxChem2 = 3;
inline constexpr int kWorkColumns = 8;
inline constexpr int kSurfaceColumns = 7;

}  // namespace quelm
