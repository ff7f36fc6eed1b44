// The readable log text of an SPC file: "KEY = value" lines, each ended by CR LF, in eight groups. Text
// values are 8-bit text in the thread's ANSI code page; numbers are written as a standard output stream
// writes them by default (six significant digits, classic locale).
#pragma once

#include "enumerations.h"

#include <string>
#include <string_view>
#include <vector>

namespace Tavrin::Kyt::Common {
class AcquisitionParametersBase;
class Context;
class ResamplingParameters;
class SpectrometerDescription;
class SpectrometerProperties;
class Spectrum;
} // namespace Tavrin::Kyt::Common

namespace Tavrin::Kyt::QuilletSpc {

// The eight groups in their order: description, properties, context, acquisition, resampling, processing
// history, sensor temperature, custom information. An unknown x unit or operation raises CTavrinException
// and no text is returned.
std::string MakeLogText(const Common::Spectrum& spectrum, std::wstring_view customInformation);

// Each group is empty when its source is absent.
std::string DescriptionLogText(const Common::SpectrometerDescription* description);
std::string PropertiesLogText(const Common::SpectrometerProperties* properties);
std::string ContextLogText(const Common::Context& context);
std::string AcquisitionLogText(const Common::AcquisitionParametersBase* parameters);
std::string ResamplingLogText(const Common::ResamplingParameters& parameters);
std::string OperationsLogText(const std::vector<Common::Operation>& operations);
std::string SensorTemperatureLogText(double sensorTemperature);
std::string CustomInformationLogText(std::wstring_view customInformation);

// The P lines' polynomial, highest degree first: 1e9 · p(x − 1), nanometres over 1-based pixel numbers.
std::vector<double> PolynomialForPLines(const std::vector<double>& p);
// The Q lines' polynomial, highest degree first: q(1e-9 · x) + 1, 1-based pixel over nanometres.
std::vector<double> PolynomialForQLines(const std::vector<double>& q);

} // namespace Tavrin::Kyt::QuilletSpc
