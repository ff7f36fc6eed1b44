// Reading descriptors back from the log text of an SPC file: "KEY = value" lines separated by CR LF, and,
// for the number of averaged scans and the integration time, a label followed by the value as its next
// word. Each reader gives its absent result when the text does not hold its item completely.
#pragma once

#include "enumerations.h"
#include "platform/filetime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Tavrin::Kyt::Common {
class Context;
class ResamplingParameters;
class SpectrometerDescription;
class SpectrometerProperties;
} // namespace Tavrin::Kyt::Common

namespace Tavrin::Kyt::QuilletSpc {

// A value that is no number of the kind its key takes, or one out of that kind's range. It names the key
// (or label) and the text, so that the caller can say which line of which file is at fault.
class LogTextNumberError : public std::runtime_error {
public:
    LogTextNumberError(std::string key, std::string value, bool outOfRange);

    const std::string& Key() const noexcept { return m_key; }
    const std::string& Value() const noexcept { return m_value; }
    bool OutOfRange() const noexcept { return m_outOfRange; }

private:
    std::string m_key;
    std::string m_value;
    bool m_outOfRange;
};

// The key = value lines of a log text, parsed once, so that the readers below, which look up many keys
// (P0, P1 ...), read a text once and not once per key. It holds views into the text, which must outlive
// it, as a std::string_view does. Only lines of printable ASCII with an equals sign count; a line splits
// at its last equals sign; key and value lose their outer blanks; keys compare without regard to case.
// Only CR LF ends a line.
class LogTextLines {
public:
    LogTextLines(std::string_view text);
    // Readers take a text of any string type where they take its lines.
    template <typename Text>
    requires std::is_convertible_v<const Text&, std::string_view> LogTextLines(const Text& text)
        : LogTextLines(std::string_view(text)) {}

    std::string_view Text() const noexcept { return m_text; }
    // The values of every line whose key is key, in text order.
    const std::vector<std::string_view>& Values(std::string_view key) const;
    // The value when the key occurs exactly once, else empty.
    std::string_view Single(std::string_view key) const;

private:
    void AddLine(std::string_view line);

    std::string_view m_text;
    std::unordered_map<std::string, std::vector<std::string_view>> m_values;
};

// The values of every line whose key is key, in text order, as LogTextLines reads them.
std::vector<std::string> FindStrings(std::string_view text, std::string_view key);
// The value when the key occurs exactly once, else the empty string.
std::string FindString(std::string_view text, std::string_view key);
// The first word after the first occurrence of label anywhere in the text (on a later line too), or the
// empty string. Never raises.
std::string FindStringKytQor(std::string_view text, std::string_view label) noexcept;

// The numbers below are read as std::stoi and std::stod read them, in the classic locale: blanks first
// are skipped and characters after the number ignored. A value without a leading number, or one out of
// range, raises LogTextNumberError.

// INTEGRATIONTIME in seconds, else the milliseconds after "Integration Time:" in seconds, else 0.0.
double IntegrationTimeFromLogText(const LogTextLines& lines);
// AVERAGE, else the number after "Accumulations:", else 0.
std::int32_t AverageFromLogText(const LogTextLines& lines);
// C1, C2, C3 and the P and Q lines, turned back into the stored polynomials; null without C1, C2 or C3.
std::shared_ptr<Common::SpectrometerProperties> PropertiesFromLogText(const LogTextLines& lines);
// Null without MODEL, POLYCHROMATORSERIAL, DETECTORSERIAL, CONTROLLERSERIAL or SLITID.
std::shared_ptr<Common::SpectrometerDescription> DescriptionFromLogText(const LogTextLines& lines);
// COMPUTER, DESCRIPTION and TIMESTAMP, and USER when given; null without one of the first three.
std::shared_ptr<Common::Context> ContextFromLogText(const LogTextLines& lines);
// TIMESTAMP, to the millisecond; none when the line is missing or holds no calendar time.
std::optional<Platform::FILETIME> TimestampFromLogText(const LogTextLines& lines);
// Null without one of the eight lines; an unknown XUNIT raises "Unknown unit".
std::shared_ptr<Common::ResamplingParameters> ResamplingFromLogText(const LogTextLines& lines);
// PPROC1, PPROC2 ... up to the first one missing; an unknown name raises "Unknown operation".
std::vector<Common::Operation> OperationsFromLogText(const LogTextLines& lines);
// SENSORTEMPERATURE, else NaN.
double SensorTemperatureFromLogText(const LogTextLines& lines);

// The stored P from the P lines' polynomial (highest degree first): 1e-9 · P_text(x + 1).
std::vector<double> PolynomialFromPLines(std::vector<double> lines);
// The stored Q from the Q lines' polynomial (highest degree first): Q_text(1e9 · x) − 1.
std::vector<double> PolynomialFromQLines(std::vector<double> lines);

} // namespace Tavrin::Kyt::QuilletSpc
