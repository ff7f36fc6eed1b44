/*
 * Turns an SPC axis unit code into a named unit by a linear search of one of two fixed tables, one
 * shared by the X, Z and W axes and one for Y. Each row pairs a code with its English name, and
 * the two public functions differ only in the table they hand to Lookup. A code that no row holds
 * still yields a unit that keeps the code under a generated name, so no input byte fails.
 */
#include "conversion/anyspcunits.h"

#include <array>
#include <string_view>

namespace Tavrin::Kyt::QuilletSpc {

namespace {

// One table row; codes are unique within each table, so the first match is the only one.
struct NamedCode {
    std::uint8_t code;
    std::string_view name;
};

constexpr std::array c_xzwUnits{
    NamedCode{0, "Arbitrary"},
    NamedCode{1, "Wavenumber (cm-1)"},
    NamedCode{2, "Micrometers"},
    NamedCode{3, "Nanometers"},
    NamedCode{4, "Seconds"},
    NamedCode{5, "Minutes"},
    NamedCode{6, "Hertz"},
    NamedCode{7, "Kilohertz"},
    NamedCode{8, "Megahertz"},
    NamedCode{9, "Mass (m/z)"},
    NamedCode{10, "Parts per million"},
    NamedCode{11, "Days"},
    NamedCode{12, "Years"},
    NamedCode{13, "Raman shift (cm-1)"},
    NamedCode{14, "Electron volts"},
    NamedCode{15, "Labels in the axis text"},
    NamedCode{16, "Diode number"},
    NamedCode{17, "Channel"},
    NamedCode{18, "Degrees"},
    NamedCode{19, "Degrees Fahrenheit"},
    NamedCode{20, "Degrees Celsius"},
    NamedCode{21, "Kelvin"},
    NamedCode{22, "Data points"},
    NamedCode{23, "Milliseconds"},
    NamedCode{24, "Microseconds"},
    NamedCode{25, "Nanoseconds"},
    NamedCode{26, "Gigahertz"},
    NamedCode{27, "Centimeters"},
    NamedCode{28, "Meters"},
    NamedCode{29, "Millimeters"},
    NamedCode{30, "Hours"},
    NamedCode{255, "Double interferogram"},
};

// The Y codes have gaps (15, 17, 18, 27 to 127, and everything above 131), which fall through to
// the generated name.
constexpr std::array c_yUnits{
    NamedCode{0, "Arbitrary intensity"},
    NamedCode{1, "Interferogram"},
    NamedCode{2, "Absorbance"},
    NamedCode{3, "Kubelka-Munk"},
    NamedCode{4, "Counts"},
    NamedCode{5, "Volts"},
    NamedCode{6, "Degrees"},
    NamedCode{7, "Milliamperes"},
    NamedCode{8, "Millimeters"},
    NamedCode{9, "Millivolts"},
    NamedCode{10, "Log(1/R)"},
    NamedCode{11, "Percent"},
    NamedCode{12, "Intensity"},
    NamedCode{13, "Relative intensity"},
    NamedCode{14, "Energy"},
    NamedCode{16, "Decibels"},
    NamedCode{19, "Degrees Fahrenheit"},
    NamedCode{20, "Degrees Celsius"},
    NamedCode{21, "Kelvin"},
    NamedCode{22, "Index of refraction (n)"},
    NamedCode{23, "Extinction coefficient (k)"},
    NamedCode{24, "Real"},
    NamedCode{25, "Imaginary"},
    NamedCode{26, "Complex"},
    NamedCode{128, "Transmission"},
    NamedCode{129, "Reflectance"},
    NamedCode{130, "Arbitrary or single beam with valley peaks"},
    NamedCode{131, "Emission"},
};

// Scans in table order, so the tables need no sorting; SpcYUnit(15) finds no row and returns {15,
// "Other (code 15)"}, while SpcXzwUnit(255) matches the last row.
template <std::size_t N> SpcAxisUnit Lookup(const std::array<NamedCode, N>& table, std::uint8_t code) {
    for (const NamedCode& entry : table) {
        if (entry.code == code) {
            return {code, std::string(entry.name)};
        }
    }
    return {code, "Other (code " + std::to_string(code) + ")"};
}

} // namespace

SpcAxisUnit SpcXzwUnit(std::uint8_t code) {
    return Lookup(c_xzwUnits, code);
}

SpcAxisUnit SpcYUnit(std::uint8_t code) {
    return Lookup(c_yUnits, code);
}

} // namespace Tavrin::Kyt::QuilletSpc
