/*
 * Parses the log text once into a case-insensitive map from key to values, then builds each
 * descriptor from that map with small readers. The map holds views into the text, so the text must
 * stay alive while the readers run. Readers ask for values through Single, so a key that is
 * missing, empty or repeated counts as absent. Numbers go through std::from_chars, which ignores
 * the C locale, and a failure raises LogTextNumberError; two items also fall back to labels
 * searched anywhere in the raw text.
 */
#include "conversion/logtextreader.h"

#include "conversion/logtextkeys.h"

#include "context.h"
#include "platform/codepage.h"
#include "platform/filetime.h"
#include "resamplingparameters.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"
#include "stringhelper.h"
#include "timestamp.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace Tavrin::Kyt::QuilletSpc {

using namespace Common;

namespace {

// Only this pair ends a line; a lone LF stays inside a line and, being unprintable, makes AddLine
// drop that line.
constexpr std::string_view c_lineEnd = "\r\n";

// White space as the classic locale knows it.
constexpr bool IsSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// [[:print:]] in the classic locale: the blank and the visible ASCII characters.
constexpr bool IsPrintable(char c) noexcept {
    return c >= 0x20 && c <= 0x7E;
}

constexpr char ToUpper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Trimmed only ever sees lines that AddLine has checked, and tabs and control characters fail that
// check, so in practice only blanks are removed.
std::string_view Trimmed(std::string_view text) noexcept {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string UpperCased(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), ToUpper);
    return upper;
}

// The part of text after the blanks in front, and after a plus sign that strtol and strtod accept.
std::string_view NumberStart(std::string_view text) noexcept {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    // from_chars rejects a leading plus, so one is dropped, but only when something other than
    // another sign follows: "+-5" and a lone "+" keep it and fail.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

// The value of key as std::stoi or std::stod reads it, whatever the C locale.
template <typename Number> Number ToNumber(std::string_view key, std::string_view text) {
    const std::string_view number = NumberStart(text);
    Number value{};
    // The end pointer is not checked, so trailing characters are ignored and "  +12ms" reads as
    // 12. A text without a leading number yields invalid_argument; a number too large for the type
    // yields result_out_of_range, which sets the flag.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{}) {
        throw LogTextNumberError(std::string(key), std::string(text),
                                 error == std::errc::result_out_of_range);
    }
    return value;
}

std::int32_t ToInt(std::string_view key, std::string_view text) {
    return ToNumber<std::int32_t>(key, text);
}

double ToDouble(std::string_view key, std::string_view text) {
    return ToNumber<double>(key, text);
}

std::wstring WideText(std::string_view text) {
    return Platform::FromAnsi(text);
}

// No time-stamp text is longer; a longer value is not one (and is not handed to the pattern match, whose
// recursion grows with the length of the text).
constexpr std::size_t c_longestTimestampText = 64;

// A zero FILETIME stands for no time: it is returned for a text that is too long or that does not
// convert to a calendar time, and TimestampFromLogText treats zero as none. Only a field out of
// range becomes an exception.
Platform::FILETIME TimestampFromText(std::string_view text) {
    Platform::FILETIME time;
    if (text.size() > c_longestTimestampText) {
        return Platform::FILETIME{};
    }
    Platform::SYSTEMTIME fields;
    try {
        fields = ParseTimestamp(WideText(text));
    } catch (const std::out_of_range&) {
        throw LogTextNumberError(std::string(c_keyTimestamp), std::string(text), true);
    }
    if (!Platform::SystemTimeToFileTime(fields, time)) {
        return Platform::FILETIME{};
    }
    return time;
}

} // namespace

// The base is initialized before the members, so the message is built from key and value before
// they are moved from; AVERAGE with "x" gives "AVERAGE = 'x' is no number".
LogTextNumberError::LogTextNumberError(std::string key, std::string value, bool outOfRange)
    : std::runtime_error(key + " = '" + value + (outOfRange ? "' is out of range" : "' is no number")),
      m_key(std::move(key)), m_value(std::move(value)), m_outOfRange(outOfRange) {}

LogTextLines::LogTextLines(std::string_view text) : m_text(text) {
    // Every piece is passed on, including the last one without CR LF and the empty one after a
    // final CR LF, which AddLine skips because it has no equals sign; "A=1\r\nB=2" gives the lines
    // "A=1" and "B=2".
    for (;;) {
        const std::size_t end = text.find(c_lineEnd);
        AddLine(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + c_lineEnd.size());
    }
}

const std::vector<std::string_view>& LogTextLines::Values(std::string_view key) const {
    // A static empty vector, so the reference returned for an unknown key stays valid.
    static const std::vector<std::string_view> c_none;
    const auto found = m_values.find(UpperCased(key));
    return found == m_values.end() ? c_none : found->second;
}

std::string_view LogTextLines::Single(std::string_view key) const {
    const auto& values = Values(key);
    // A repeated key gives empty, so readers treat it like a missing key, and a line with an empty
    // value looks the same.
    return values.size() == 1 ? values.front() : std::string_view();
}

void LogTextLines::AddLine(std::string_view line) {
    // A single unprintable character, tab or lone LF included, discards the whole line.
    if (!std::all_of(line.begin(), line.end(), IsPrintable)) {
        return;
    }
    // The key takes the longest run, so the line splits at its last equals sign.
    const std::size_t equals = line.rfind('=');
    if (equals == std::string_view::npos) {
        return;
    }
    // For example " a = b = 7 " stores the value "7" under the key "A = B".
    m_values[UpperCased(Trimmed(line.substr(0, equals)))].push_back(Trimmed(line.substr(equals + 1)));
}

std::vector<std::string> FindStrings(std::string_view text, std::string_view key) {
    const LogTextLines lines(text);
    const auto& values = lines.Values(key);
    return {values.begin(), values.end()};
}

std::string FindString(std::string_view text, std::string_view key) {
    return std::string(LogTextLines(text).Single(key));
}

// The label may sit inside a longer line. Skipping white space crosses CR LF, so the word may come
// from a later line; "Integration Time:  250ms" gives "250ms". The catch keeps the noexcept
// promise if building the string throws.
std::string FindStringKytQor(std::string_view text, std::string_view label) noexcept {
    try {
        const std::size_t at = text.find(label);
        if (at == std::string_view::npos) {
            return {};
        }
        std::string_view rest = text.substr(at + label.size());
        const auto wordStart = std::find_if_not(rest.begin(), rest.end(), IsSpace);
        return std::string(wordStart, std::find_if(wordStart, rest.end(), IsSpace));
    } catch (...) {
        return {};
    }
}

std::vector<double> PolynomialFromPLines(std::vector<double> lines) {
    std::reverse(lines.begin(), lines.end());
    const std::size_t n = lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = n - 1; j > i; --j) {
            lines[j - 1] = lines[j - 1] + lines[j];
        }
    }
    for (double& coefficient : lines) {
        coefficient *= 1e-9;
    }
    return lines;
}

std::vector<double> PolynomialFromQLines(std::vector<double> lines) {
    std::reverse(lines.begin(), lines.end());
    double power = 1.0;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        power *= 1e9;
        lines[k] *= power;
    }
    if (lines.empty()) {
        lines.push_back(0.0);
    }
    lines[0] += -1.0;
    return lines;
}

double IntegrationTimeFromLogText(const LogTextLines& lines) {
    // The keyed line, in seconds, wins over the label, whose value is taken as milliseconds, so
    // "Integration Time: 250" gives 0.25. A keyed value that is present but no number raises
    // instead of falling back.
    if (const std::string_view seconds = lines.Single(c_keyIntegrationTime); !seconds.empty()) {
        return ToDouble(c_keyIntegrationTime, seconds);
    }
    if (const std::string milliseconds = FindStringKytQor(lines.Text(), c_labelIntegrationTime);
        !milliseconds.empty()) {
        return ToDouble(c_labelIntegrationTime, milliseconds) / 1000.0;
    }
    return 0.0;
}

std::int32_t AverageFromLogText(const LogTextLines& lines) {
    if (const std::string_view average = lines.Single(c_keyAverage); !average.empty()) {
        return ToInt(c_keyAverage, average);
    }
    const std::string accumulations = FindStringKytQor(lines.Text(), c_labelAccumulations);
    return accumulations.empty() ? 0 : ToInt(c_labelAccumulations, accumulations);
}

std::shared_ptr<SpectrometerProperties> PropertiesFromLogText(const LogTextLines& lines) {
    const std::string_view c1 = lines.Single(c_keyC1);
    const std::string_view c2 = lines.Single(c_keyC2);
    const std::string_view c3 = lines.Single(c_keyC3);
    if (c1.empty() || c2.empty() || c3.empty()) {
        return nullptr;
    }
    // Collects P0, P1 and so on up to the first index whose line is missing, empty or repeated;
    // lines after such a gap are ignored.
    const auto coefficients = [&lines](std::string_view letter) {
        std::vector<double> values;
        for (std::size_t k = 0;; ++k) {
            const std::string key = std::string(letter) + std::to_string(k);
            const std::string_view value = lines.Single(key);
            if (value.empty()) {
                return values;
            }
            values.push_back(ToDouble(key, value));
        }
    };
    // No number is converted until all three C lines are known to be present, so a missing one
    // returns null without raising over another line's bad number.
    const double first = ToDouble(c_keyC1, c1);
    const double second = ToDouble(c_keyC2, c2);
    const double third = ToDouble(c_keyC3, c3);
    std::vector<double> p = PolynomialFromPLines(coefficients(c_keyPPrefix));
    std::vector<double> q = PolynomialFromQLines(coefficients(c_keyQPrefix));
    return std::make_shared<SpectrometerProperties>(std::move(p), std::move(q), first, second, third);
}

std::shared_ptr<SpectrometerDescription> DescriptionFromLogText(const LogTextLines& lines) {
    const std::string_view model = lines.Single(c_keyModel);
    const std::string_view polychromator = lines.Single(c_keyPolychromatorSerial);
    const std::string_view detector = lines.Single(c_keyDetectorSerial);
    const std::string_view controller = lines.Single(c_keyControllerSerial);
    const std::string_view slit = lines.Single(c_keySlitId);
    if (model.empty() || polychromator.empty() || detector.empty() || controller.empty() || slit.empty()) {
        return nullptr;
    }
    // Optional numbers default to 0.0, but a line that is present and holds no number still
    // raises.
    const auto doubleOrZero = [&lines](std::string_view key) {
        const std::string_view value = lines.Single(key);
        return value.empty() ? 0.0 : ToDouble(key, value);
    };
    const double wavelengthMin = doubleOrZero(c_keySpectrometerWavelengthMin);
    const double wavelengthMax = doubleOrZero(c_keySpectrometerWavelengthMax);
    const double ramanLaser = doubleOrZero(c_keySpectrometerWavelengthRamanLaser);
    const std::string_view adc = lines.Single(c_keySpectrometerAdc);
    const std::int32_t adConverterBits = adc.empty() ? 0 : ToInt(c_keySpectrometerAdc, adc);
    std::vector<std::int32_t> pixels;
    // Values, not Single: PIXELTOCORRECT may repeat, and each line adds one pixel in text order.
    for (const std::string_view pixel : lines.Values(c_keyPixelToCorrect)) {
        pixels.push_back(ToInt(c_keyPixelToCorrect, pixel));
    }
    return std::make_shared<SpectrometerDescription>(
        WideText(polychromator), WideText(detector), WideText(controller),
        WideText(lines.Single(c_keyControllerFirmwareVersion)), SlitIdFromString(WideText(slit)),
        std::move(pixels), adConverterBits, wavelengthMin, wavelengthMax, ramanLaser,
        SpectrometerTypeFromString(WideText(model)));
}

std::shared_ptr<Context> ContextFromLogText(const LogTextLines& lines) {
    const std::string_view computer = lines.Single(c_keyComputer);
    const std::string_view description = lines.Single(c_keyDescription);
    const std::string_view timestamp = lines.Single(c_keyTimestamp);
    if (computer.empty() || description.empty() || timestamp.empty()) {
        return nullptr;
    }
    // Made empty, so that nothing of the reading machine (its name) enters it.
    auto context = std::make_shared<Context>();
    context->User = WideText(lines.Single(c_keyUser));
    context->Computer = WideText(computer);
    context->Description = WideText(description);
    // The time is zero when the TIMESTAMP text does not convert, and the context is still
    // returned.
    context->Timestamp = TimestampFromText(timestamp);
    return context;
}

std::optional<Platform::FILETIME> TimestampFromLogText(const LogTextLines& lines) {
    const std::string_view timestamp = lines.Single(c_keyTimestamp);
    const Platform::FILETIME time = TimestampFromText(timestamp);
    if (Platform::ToUInt64(time) == 0) {
        return std::nullopt;
    }
    return time;
}

std::shared_ptr<ResamplingParameters> ResamplingFromLogText(const LogTextLines& lines) {
    // Looked up and converted in order: the first missing line ends the reading.
    bool complete = true;
    const auto value = [&lines, &complete](std::string_view key) {
        // Once a line is missing, later keys are not looked up at all, so their values are never
        // converted and a bad number after the gap raises nothing. This depends on the separate
        // statements below, which fix the lookup order.
        const std::string_view found = complete ? lines.Single(key) : std::string_view();
        complete = !found.empty();
        return found;
    };
    const auto integer = [&value](std::string_view key) {
        const std::string_view found = value(key);
        return found.empty() ? 0 : ToInt(key, found);
    };
    const auto real = [&value](std::string_view key) {
        const std::string_view found = value(key);
        return found.empty() ? 0.0 : ToDouble(key, found);
    };
    const std::int32_t destinationCount = integer(c_keyDestinationCount);
    const std::string_view unit = value(c_keyXUnit);
    // XUnitPixel only fills in when XUNIT is missing, and in that case the function returns null
    // below.
    const XUnit xUnit = unit.empty() ? XUnitPixel : XUnitFromString(WideText(unit));
    const double wavelengthMin = real(c_keyWavelengthMin);
    const double wavelengthMax = real(c_keyWavelengthMax);
    // Only the exact upper-case TRUE counts, because values keep their case; any other present
    // value, "true" included, gives false.
    const bool fillFactorCompensation = value(c_keyFillFactorCompensation) == c_valueTrue;
    const double decay = real(c_keyDecay);
    const std::int32_t extendedCount = integer(c_keyExtendedCount);
    const std::int32_t sourceCount = integer(c_keySourceCount);
    if (!complete) {
        return nullptr;
    }
    return std::make_shared<ResamplingParameters>(destinationCount, xUnit, wavelengthMin, wavelengthMax,
                                                  fillFactorCompensation, decay, extendedCount, sourceCount);
}

std::vector<Operation> OperationsFromLogText(const LogTextLines& lines) {
    std::vector<Operation> operations;
    // Numbering starts at 1; a missing, empty or repeated PPROC line ends the list, so without
    // PPROC1 there are no operations.
    for (std::size_t k = 1;; ++k) {
        const std::string_view name = lines.Single(std::string(c_keyPProcPrefix) + std::to_string(k));
        if (name.empty()) {
            return operations;
        }
        operations.push_back(OperationFromString(WideText(name)));
    }
}

double SensorTemperatureFromLogText(const LogTextLines& lines) {
    const std::string_view temperature = lines.Single(c_keySensorTemperature);
    // NaN, not 0.0, marks absence, so that a missing line differs from a reading of zero.
    return temperature.empty() ? std::numeric_limits<double>::quiet_NaN()
                               : ToDouble(c_keySensorTemperature, temperature);
}

} // namespace Tavrin::Kyt::QuilletSpc
