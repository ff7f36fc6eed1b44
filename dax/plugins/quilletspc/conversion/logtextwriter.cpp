/*
 * Builds the readable log text of an SPC file from a spectrum as "KEY = value" lines, one group at
 * a time. Each group function fills a fresh LogTextBuilder, turns wide text into escaped ANSI text
 * with AnsiText, and returns the group's lines. MakeLogText joins the eight groups in a fixed
 * order. The P and Q calibration polynomials are reshaped by PolynomialForPLines and
 * PolynomialForQLines before they are written.
 */
#include "conversion/logtextwriter.h"

#include "conversion/logtextkeys.h"

#include "acquisitionparametersbase.h"
#include "context.h"
#include "platform/codepage.h"
#include "platform/filetime.h"
#include "resamplingparameters.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"
#include "spectrum.h"
#include "stringhelper.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <locale>
#include <sstream>

namespace Tavrin::Kyt::QuilletSpc {

using namespace Common;

namespace {

// One group's lines. Numbers take the stream's default notation; the classic locale keeps a host's
// global locale from changing the decimal point or grouping digits.
class LogTextBuilder {
public:
    LogTextBuilder() { m_stream.imbue(std::locale::classic()); }

    template <typename Value> LogTextBuilder& Line(std::string_view key, const Value& value) {
        // Every value goes through operator<<, so strings are written as they are and doubles in
        // the stream's default six-significant-digit form; the CR LF ending holds on every line.
        m_stream << key << " = " << value << "\r\n";
        return *this;
    }
    template <typename Value>
    LogTextBuilder& IndexedLine(std::string_view key, std::size_t index, const Value& value) {
        // The index is written right after the key with no separator, giving numbered keys such as
        // a prefix followed by 0, 1, 2.
        m_stream << key << index << " = " << value << "\r\n";
        return *this;
    }

    std::string Text() const { return m_stream.str(); }

private:
    std::ostringstream m_stream;
};

// 8-bit text in the thread's ANSI code page, ending at its first NUL. A line break is written as the two
// characters \r or \n, so that no value can start a line of its own and pass for a key; the binary log
// keeps the exact text.
std::string AnsiText(std::wstring_view text) {
    std::string ansi = Platform::ToAnsi(text);
    // When there is no NUL, find returns npos, so the min keeps the whole string; otherwise the
    // text is cut at the first NUL.
    ansi.resize(std::min(ansi.size(), ansi.find('\0')));
    if (ansi.find_first_of("\r\n") == std::string::npos) {
        return ansi;
    }
    std::string escaped;
    // The extra 16 is only a capacity hint for a few escapes; the string still grows as needed.
    escaped.reserve(ansi.size() + 16);
    for (const char c : ansi) {
        if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string_view TruthText(bool value) {
    return value ? c_valueTrue : c_valueFalse;
}

// Year-MM-DD_hh-mm-ss-mmm of the local time that the file time holds; all fields 0 when it has none.
std::string TimestampText(Platform::FILETIME time) {
    Platform::SYSTEMTIME fields; // stays all zero when the conversion fails
    Platform::FileTimeToSystemTime(time, fields);
    char text[48];
    // Month, day and time fields are zero-padded, milliseconds to three digits and the year
    // unpadded; 48 bytes hold the longest result, with every field at its 16-bit maximum.
    std::snprintf(text, sizeof(text), "%u-%02u-%02u_%02u-%02u-%02u-%03u", unsigned{fields.wYear},
                  unsigned{fields.wMonth}, unsigned{fields.wDay}, unsigned{fields.wHour},
                  unsigned{fields.wMinute}, unsigned{fields.wSecond}, unsigned{fields.wMilliseconds});
    return text;
}

} // namespace

std::vector<double> PolynomialForPLines(const std::vector<double>& p) {
    std::vector<double> c = p;
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        // For each i, the inner pass adds -c[j] into c[j - 1] from the top down, which shifts the
        // ascending coefficients from p(x) to p(x − 1). For example, p = {0, 1} becomes {-1, 1},
        // then {-1e9, 1e9}, and after the reverse {1e9, -1e9}. An empty p yields no coefficients
        // and so no P lines.
        for (std::size_t j = n - 1; j > i; --j) {
            c[j - 1] = c[j - 1] + (-1.0) * c[j];
        }
    }
    for (double& coefficient : c) {
        coefficient *= 1e9;
    }
    std::reverse(c.begin(), c.end());
    return c;
}

std::vector<double> PolynomialForQLines(const std::vector<double>& q) {
    std::vector<double> c = q;
    double power = 1.0;
    // Coefficient k is scaled by 1e-9 to the power k, giving q(1e-9 · x). For example, q = {2, 3}
    // becomes {2, 3e-9}; adding 1 to c[0] gives {3, 3e-9}, and the result is {3e-9, 3}.
    for (std::size_t k = 1; k < c.size(); ++k) {
        power *= 1e-9;
        c[k] *= power;
    }
    // An empty q still gives the constant polynomial 1, so at least one Q line is always written.
    if (c.empty()) {
        c.push_back(0.0);
    }
    c[0] += 1.0;
    std::reverse(c.begin(), c.end());
    return c;
}

std::string DescriptionLogText(const SpectrometerDescription* description) {
    if (description == nullptr) {
        return {};
    }
    LogTextBuilder lines;
    lines.Line(c_keyModel, AnsiText(ToString(description->SpectrometerType)))
        .Line(c_keyPolychromatorSerial, AnsiText(description->PolychromatorSerial))
        .Line(c_keyDetectorSerial, AnsiText(description->DetectorSerial))
        .Line(c_keyControllerSerial, AnsiText(description->ControllerSerial))
        .Line(c_keySlitId, AnsiText(ToString(description->SlitID)));
    // The same key is repeated once per pixel, in the vector's order; an empty vector writes no
    // such line.
    for (const std::int32_t pixel : description->PixelToCorrect) {
        lines.Line(c_keyPixelToCorrect, pixel);
    }
    lines.Line(c_keySpectrometerAdc, description->ADConverterBits);
    // Inequality with 0.0, so NaN counts as given.
    if (description->SpectrometerWavelengthMin != 0.0 && description->SpectrometerWavelengthMax != 0.0) {
        lines.Line(c_keySpectrometerWavelengthMin, description->SpectrometerWavelengthMin)
            .Line(c_keySpectrometerWavelengthMax, description->SpectrometerWavelengthMax);
    }
    // A zero laser wavelength is taken as absent and leaves out the line.
    if (description->SpectrometerWavelengthRamanLaser != 0.0) {
        lines.Line(c_keySpectrometerWavelengthRamanLaser, description->SpectrometerWavelengthRamanLaser);
    }
    // The firmware line is written only when the text is non-empty, unlike the serial numbers,
    // which always get a line even when empty.
    if (!description->ControllerFirmwareVersion.empty()) {
        lines.Line(c_keyControllerFirmwareVersion, AnsiText(description->ControllerFirmwareVersion));
    }
    return lines.Text();
}

std::string PropertiesLogText(const SpectrometerProperties* properties) {
    if (properties == nullptr) {
        return {};
    }
    LogTextBuilder lines;
    lines.Line(c_keyC1, properties->C1).Line(c_keyC2, properties->C2).Line(c_keyC3, properties->C3);
    const std::vector<double> p = PolynomialForPLines(properties->P);
    // P and Q lines are numbered from 0, highest degree first, as the reversed vectors hold them.
    for (std::size_t k = 0; k < p.size(); ++k) {
        lines.IndexedLine(c_keyPPrefix, k, p[k]);
    }
    const std::vector<double> q = PolynomialForQLines(properties->Q);
    for (std::size_t k = 0; k < q.size(); ++k) {
        lines.IndexedLine(c_keyQPrefix, k, q[k]);
    }
    return lines.Text();
}

std::string ContextLogText(const Context& context) {
    LogTextBuilder lines;
    // The user line is left out when empty, while computer, description and timestamp are always
    // written.
    if (!context.User.empty()) {
        lines.Line(c_keyUser, AnsiText(context.User));
    }
    lines.Line(c_keyComputer, AnsiText(context.Computer))
        .Line(c_keyDescription, AnsiText(context.Description))
        .Line(c_keyTimestamp, TimestampText(context.Timestamp));
    return lines.Text();
}

std::string AcquisitionLogText(const AcquisitionParametersBase* parameters) {
    if (parameters == nullptr) {
        return {};
    }
    LogTextBuilder lines;
    lines.Line(c_keyAverage, parameters->Average).Line(c_keyIntegrationTime, parameters->IntegrationTime);
    return lines.Text();
}

std::string ResamplingLogText(const ResamplingParameters& parameters) {
    LogTextBuilder lines;
    lines.Line(c_keyDestinationCount, parameters.DestinationCount)
        .Line(c_keyXUnit, AnsiText(ToString(parameters.XUnit)))
        .Line(c_keyWavelengthMin, parameters.WavelengthMin)
        .Line(c_keyWavelengthMax, parameters.WavelengthMax)
        .Line(c_keyFillFactorCompensation, TruthText(parameters.FillFactorCompensation))
        .Line(c_keyDecay, parameters.Decay)
        .Line(c_keyExtendedCount, parameters.ExtendedCount)
        .Line(c_keySourceCount, parameters.SourceCount);
    return lines.Text();
}

std::string OperationsLogText(const std::vector<Operation>& operations) {
    LogTextBuilder lines;
    for (std::size_t i = 0; i < operations.size(); ++i) {
        // Processing lines are numbered from 1, so the first operation gets index 1.
        lines.IndexedLine(c_keyPProcPrefix, i + 1, AnsiText(ToString(operations[i])));
    }
    return lines.Text();
}

std::string SensorTemperatureLogText(double sensorTemperature) {
    LogTextBuilder lines;
    // NaN marks a temperature that was never measured; any other value, zero included, is written.
    if (!std::isnan(sensorTemperature)) {
        lines.Line(c_keySensorTemperature, sensorTemperature);
    }
    return lines.Text();
}

std::string CustomInformationLogText(std::wstring_view customInformation) {
    LogTextBuilder lines;
    // An empty custom text leaves the group with no lines at all.
    if (!customInformation.empty()) {
        lines.Line(c_keyCustomSpecificInformation, AnsiText(customInformation));
    }
    return lines.Text();
}

std::string MakeLogText(const Spectrum& spectrum, std::wstring_view customInformation) {
    // Built group by group, so that the first failing group is the one reported.
    std::string text = DescriptionLogText(spectrum.SpectrometerDescription().get());
    // The absent descriptors arrive as null pointers from get(), and their groups add nothing.
    text += PropertiesLogText(spectrum.SpectrometerProperties().get());
    text += ContextLogText(spectrum.Context());
    text += AcquisitionLogText(spectrum.AcquisitionParameters().get());
    text += ResamplingLogText(spectrum.ResamplingParameters());
    text += OperationsLogText(spectrum.Operations());
    text += SensorTemperatureLogText(spectrum.SensorTemperature());
    text += CustomInformationLogText(customInformation);
    return text;
}

} // namespace Tavrin::Kyt::QuilletSpc
