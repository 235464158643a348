#include "model/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <system_error>

#include "model/run_error.h"

namespace quelm {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the longest leading part of `text` that forms a number: optional sign, digits with
// at most one decimal point (at least one digit in all), then an optional exponent that counts
// only when it has digits. 0 when there is no such part.
std::size_t ScanNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++expDigits;
        if (expDigits > 0) end = i;
    }
    return end;
}

// Decimal exponent of the leading significant digit of a scanned number text, used only to
// tell an overflow from an underflow when the conversion is out of range.
long Magnitude(std::string_view number) {
    std::size_t i = 0;
    if (number[i] == '+' || number[i] == '-') ++i;
    long position = 0;  // exponent of the digit at hand, relative to the first integer digit
    long leading = 0;
    bool found = false;
    long intDigits = 0;
    for (std::size_t k = i; k < number.size() && IsDigit(number[k]); ++k) ++intDigits;
    position = intDigits - 1;
    for (; i < number.size() && (IsDigit(number[i]) || number[i] == '.'); ++i) {
        if (number[i] == '.') continue;
        if (!found && number[i] != '0') {
            leading = position;
            found = true;
        }
        --position;
    }
    if (!found) return 0;     // zero never overflows
    if (i < number.size()) {  // exponent part: e, optional sign, digits
        ++i;
        bool negative = false;
        if (number[i] == '+' || number[i] == '-') negative = number[i++] == '-';
        long exponent = 0;
        for (; i < number.size(); ++i) {
            if (exponent < 1000000) exponent = exponent * 10 + (number[i] - '0');
        }
        leading += negative ? -exponent : exponent;
    }
    return leading;
}

double ConvertScanned(std::string_view number) {
    bool negative = number[0] == '-';
    std::string_view body = number;
    if (body[0] == '+' || body[0] == '-') body.remove_prefix(1);
    double value = 0.0;
    auto [ptr, ec] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (Magnitude(number) > 0) throw RunError(failure::kOverflow);
        value = 0.0;
    } else if (ec != std::errc() || ptr != body.data() + body.size()) {
        throw RunError(failure::kTypeMismatch);  // cannot happen for a scanned number
    }
    return negative ? -value : value;
}

// A finite non-zero magnitude as its `count` (15 unless told) significant decimal digits and
// the decimal exponent of the first digit: value = d1.d2...d15 x 10^exponent.
struct Decimal15 {
    std::string digits;
    int exponent = 0;
};

Decimal15 ToDecimal15(double magnitude, int count = 15) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                std::chars_format::scientific, count - 1);
    std::string text(buffer, result.ptr);  // d.dddddddddddddde[+-]xx
    Decimal15 d;
    d.digits = text.substr(0, 1) + text.substr(2, static_cast<std::size_t>(count - 1));
    std::size_t e = text.find('e');
    d.exponent = std::atoi(text.c_str() + e + 1);
    return d;
}

// The first `keep` digits of `digits`, rounded half up on the rest; one digit longer when the
// rounding carries out ("999" -> "1000"). "0" when nothing is kept.
std::string RoundDigits(const std::string& digits, int keep) {
    if (keep < 0) return "0";
    if (keep == 0) return digits[0] >= '5' ? "1" : "0";
    if (keep >= static_cast<int>(digits.size()))
        return digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
    std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
    if (digits[static_cast<std::size_t>(keep)] >= '5') {
        int k = keep - 1;
        while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9') {
            kept[static_cast<std::size_t>(k)] = '0';
            --k;
        }
        if (k < 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[static_cast<std::size_t>(k)];
        }
    }
    return kept;
}

void StripTrailingZeros(std::string& digits, std::size_t keepAtLeast) {
    while (digits.size() > keepAtLeast && digits.back() == '0') digits.pop_back();
}

bool AllZero(const std::string& digits) {
    return digits.find_first_not_of('0') == std::string::npos;
}

struct Pattern {
    int intPlaces = 0;  // placeholders before the point
    int intZeros = 0;   // of them '0'
    bool point = false;
    int decPlaces = 0;
    int decZeros = 0;
    bool exponent = false;
    char expLetter = 'E';
    bool expPlus = false;  // "E+": sign always; "E-": sign only when negative
    int expZeros = 0;
};

Pattern ParsePattern(std::string_view text) {
    Pattern p;
    std::size_t i = 0;
    for (; i < text.size() && (text[i] == '0' || text[i] == '#'); ++i) {
        ++p.intPlaces;
        if (text[i] == '0') ++p.intZeros;
    }
    if (i < text.size() && text[i] == '.') {
        p.point = true;
        for (++i; i < text.size() && (text[i] == '0' || text[i] == '#'); ++i) {
            ++p.decPlaces;
            if (text[i] == '0') ++p.decZeros;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        p.exponent = true;
        p.expLetter = text[i++];
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) p.expPlus = text[i++] == '+';
        for (; i < text.size() && (text[i] == '0' || text[i] == '#'); ++i) {
            if (text[i] == '0') ++p.expZeros;
        }
    }
    if (i != text.size()) throw RunError(failure::kInvalidArgument);
    return p;
}

std::string FormatFixed(double value, const Pattern& p) {
    // N = |value| x 10^decPlaces rounded, as a digit string.
    std::string n = "0";
    if (value != 0.0) {
        Decimal15 d = ToDecimal15(std::fabs(value));
        n = RoundDigits(d.digits, d.exponent + 1 + p.decPlaces);
    }
    std::size_t dec = static_cast<std::size_t>(p.decPlaces);
    if (n.size() < dec + 1) n.insert(0, dec + 1 - n.size(), '0');
    std::string intPart = n.substr(0, n.size() - dec);
    std::string decPart = n.substr(n.size() - dec);
    bool zero = AllZero(n);
    StripTrailingZeros(decPart, static_cast<std::size_t>(p.decZeros));
    if (intPart == "0") intPart.clear();
    if (intPart.size() < static_cast<std::size_t>(p.intZeros))
        intPart.insert(0, static_cast<std::size_t>(p.intZeros) - intPart.size(), '0');
    std::string out = (value < 0.0 && !zero) ? "-" : "";
    out += intPart;
    if (p.point) out += "." + decPart;
    return out;
}

std::string FormatScientific(double value, const Pattern& p) {
    int intPlaces = p.intPlaces > 0 ? p.intPlaces : 1;
    int keep = intPlaces + p.decPlaces;
    std::string digits(static_cast<std::size_t>(keep), '0');
    int exponent = 0;
    if (value != 0.0) {
        Decimal15 d = ToDecimal15(std::fabs(value));
        digits = RoundDigits(d.digits, keep);
        int leading = d.exponent;
        if (static_cast<int>(digits.size()) > keep) {
            digits.resize(static_cast<std::size_t>(keep));
            ++leading;
        }
        exponent = leading - (intPlaces - 1);
    }
    std::string intPart = digits.substr(0, static_cast<std::size_t>(intPlaces));
    std::string decPart = digits.substr(static_cast<std::size_t>(intPlaces));
    StripTrailingZeros(decPart, static_cast<std::size_t>(p.decZeros));
    std::string out = value < 0.0 ? "-" : "";
    out += intPart;
    if (p.point) out += "." + decPart;
    out += p.expLetter;
    if (exponent < 0) {
        out += '-';
    } else if (p.expPlus) {
        out += '+';
    }
    std::string expDigits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (expDigits.size() < static_cast<std::size_t>(p.expZeros))
        expDigits.insert(0, static_cast<std::size_t>(p.expZeros) - expDigits.size(), '0');
    return out + expDigits;
}

std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0.0 ? "-Inf" : "Inf";
}

}  // namespace

double ReadNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    std::string_view rest = text.substr(start);
    std::size_t length = ScanNumber(rest);
    if (length == 0) return 0.0;
    return ConvertScanned(rest.substr(0, length));
}

double ReadNumberStrict(std::string_view text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && IsBlank(text[start])) ++start;
    while (end > start && IsBlank(text[end - 1])) --end;
    std::string_view body = text.substr(start, end - start);
    if (body.empty() || ScanNumber(body) != body.size()) throw RunError(failure::kTypeMismatch);
    return ConvertScanned(body);
}

std::string FormatNumber(double value, std::string_view pattern) {
    Pattern p = ParsePattern(pattern);
    if (!std::isfinite(value)) return NonFiniteText(value);
    return p.exponent ? FormatScientific(value, p) : FormatFixed(value, p);
}

namespace {

// The general form with `count` significant digits (trailing zeros dropped).
std::string GeneralForm(double value, int significant) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    if (value == 0.0) return "0";
    Decimal15 d = ToDecimal15(std::fabs(value), significant);
    std::string digits = d.digits;
    StripTrailingZeros(digits, 1);
    const int e = d.exponent;
    const int count = static_cast<int>(digits.size());
    std::string out = value < 0.0 ? "-" : "";
    // Plain form from 1E-04 up to fifteen integer digits, the exponent form outside.
    if (e >= -4 && e < 15) {
        if (e >= 0) {
            if (count <= e + 1) {
                out += digits + std::string(static_cast<std::size_t>(e + 1 - count), '0');
            } else {
                out += digits.substr(0, static_cast<std::size_t>(e + 1)) + "." +
                       digits.substr(static_cast<std::size_t>(e + 1));
            }
        } else {
            out += "." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (count > 1) out += "." + digits.substr(1);
    out += e < 0 ? "E-" : "E+";
    std::string expDigits = std::to_string(e < 0 ? -e : e);
    if (expDigits.size() < 2) expDigits.insert(0, 1, '0');
    return out + expDigits;
}

}  // namespace

std::string NumberText(double value) {
    return GeneralForm(value, 15);
}

std::string FieldNumberText(double value) {
    return GeneralForm(value, 6);
}

double ShownNumber(double value) {
    return ReadNumber(NumberText(value));
}

std::string ExactNumberText(double value) {
    // 17 significant digits name every double (IEEE 754-2008, 5.12.2); fewer suffice for most.
    for (int count = 15; count < 17; ++count) {
        std::string text = GeneralForm(value, count);
        if (!std::isfinite(value)) return text;
        try {
            if (ReadNumberStrict(text) == value) return text;
        } catch (const RunError&) {
            // beyond the range at this rounding (the largest doubles): more digits
        }
    }
    return GeneralForm(value, 17);
}

namespace {
std::string WithPrintBlanks(std::string text) {
    if (text.empty() || text[0] != '-') text.insert(0, 1, ' ');
    return text + " ";
}
}  // namespace

std::string PrintNumber(double value) {
    return WithPrintBlanks(NumberText(value));
}

std::string PrintNumberExact(double value) {
    return WithPrintBlanks(ExactNumberText(value));
}

std::string ShortNumberText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace quelm
