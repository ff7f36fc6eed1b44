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

// The values of every line whose key is key, in text order. Only lines of printable ASCII with an equals
// sign count; a line splits at its last equals sign; key and value lose their outer blanks; keys compare
// without regard to case. Only CR LF ends a line.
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
double IntegrationTimeFromLogText(std::string_view text);
// AVERAGE, else the number after "Accumulations:", else 0.
std::int32_t AverageFromLogText(std::string_view text);
// C1, C2, C3 and the P and Q lines, turned back into the stored polynomials; null without C1, C2 or C3.
std::shared_ptr<Common::SpectrometerProperties> PropertiesFromLogText(std::string_view text);
// Null without MODEL, POLYCHROMATORSERIAL, DETECTORSERIAL, CONTROLLERSERIAL or SLITID.
std::shared_ptr<Common::SpectrometerDescription> DescriptionFromLogText(std::string_view text);
// COMPUTER, DESCRIPTION and TIMESTAMP, and USER when given; null without one of the first three.
std::shared_ptr<Common::Context> ContextFromLogText(std::string_view text);
// TIMESTAMP, to the millisecond; none when the line is missing or holds no calendar time.
std::optional<Platform::FILETIME> TimestampFromLogText(std::string_view text);
// Null without one of the eight lines; an unknown XUNIT raises "Unknown unit".
std::shared_ptr<Common::ResamplingParameters> ResamplingFromLogText(std::string_view text);
// PPROC1, PPROC2 ... up to the first one missing; an unknown name raises "Unknown operation".
std::vector<Common::Operation> OperationsFromLogText(std::string_view text);
// SENSORTEMPERATURE, else NaN.
double SensorTemperatureFromLogText(std::string_view text);

// The stored P from the P lines' polynomial (highest degree first): 1e-9 · P_text(x + 1).
std::vector<double> PolynomialFromPLines(std::vector<double> lines);
// The stored Q from the Q lines' polynomial (highest degree first): Q_text(1e9 · x) − 1.
std::vector<double> PolynomialFromQLines(std::vector<double> lines);

} // namespace Tavrin::Kyt::QuilletSpc
