/*
 * Holds one spectrum as shared x and y arrays, along with its units, context, timestamp,
 * spectrometer description and properties, and the resampling parameters used for it. The
 * constructors delegate down to the full one. That constructor fills a pixel axis 0 to n - 1 when
 * no x values are given and sets resampling parameters of n points on the pixel axis. Copies share
 * the value arrays; With returns a copy with chosen fields replaced, and WithOwnValues gives the
 * copy arrays of its own.
 */
#include "spectrum.h"

#include "diagnostics/tavrinexception.h"

#include <gsl/narrow>

#include <cmath>
#include <numeric>

namespace Tavrin::Kyt::Common {

namespace {

// Resampling defaults: 256 points each way, a range of 8.5e-07 to 1.65e-06 m, decay 10 and a
// window of 256 pixels on either side.
constexpr std::int32_t c_defaultResamplingCount = 256;
constexpr double c_defaultWavelengthMin = 8.5e-07;
constexpr double c_defaultWavelengthMax = 1.65e-06;
constexpr double c_defaultDecay = 10.0;
constexpr std::int32_t c_defaultExtendedCount = 256;
constexpr std::int32_t c_defaultConverterBits = 16;

} // namespace

// The largest absorbance a converter of that many bits can show: log10(2^16 - 1) = log10(65535) ≈
// 4.82 for 16 bits. Zero or negative bit counts fall back to 16.
double Spectrum::MaxAbsorbanceOf(std::int32_t converterBits) {
    const std::int32_t bits = converterBits > 0 ? converterBits : c_defaultConverterBits;
    return std::log10(std::exp2(bits) - 1.0);
}

// m_timestamp is read from m_context, so m_context must be declared before m_timestamp for this to
// see a constructed pointer.
Spectrum::Spectrum()
    : m_x(std::make_shared<std::vector<double>>()), m_y(std::make_shared<std::vector<double>>()),
      m_context(std::make_shared<const Common::Context>(std::wstring())), m_timestamp(m_context->Timestamp),
      m_resamplingParameters(c_defaultResamplingCount, XUnitPixel, c_defaultWavelengthMin,
                             c_defaultWavelengthMax, true, c_defaultDecay, c_defaultExtendedCount,
                             c_defaultResamplingCount) {}

Spectrum::Spectrum(Common::YUnit yUnit, std::vector<double> y, Common::Context context,
                   std::shared_ptr<const Common::SpectrometerDescription> description,
                   std::shared_ptr<const Common::SpectrometerProperties> properties,
                   std::shared_ptr<const Common::AcquisitionParametersBase> acquisitionParameters,
                   double sensorTemperature)
    : Spectrum(XUnitPixel, nullptr, yUnit, std::move(y), std::move(context), std::move(description),
               std::move(properties), std::move(acquisitionParameters), sensorTemperature) {}

// The context is copied into a shared const object and its own timestamp is passed alongside;
// Context() later rejoins the two.
Spectrum::Spectrum(Common::XUnit xUnit, std::shared_ptr<std::vector<double>> x, Common::YUnit yUnit,
                   std::vector<double> y, Common::Context context,
                   std::shared_ptr<const Common::SpectrometerDescription> description,
                   std::shared_ptr<const Common::SpectrometerProperties> properties,
                   std::shared_ptr<const Common::AcquisitionParametersBase> acquisitionParameters,
                   double sensorTemperature)
    : Spectrum(xUnit, std::move(x), yUnit, std::move(y), std::make_shared<const Common::Context>(context),
               context.Timestamp, std::move(description), std::move(properties),
               std::move(acquisitionParameters), sensorTemperature) {}

Spectrum::Spectrum(Common::XUnit xUnit, std::shared_ptr<std::vector<double>> x, Common::YUnit yUnit,
                   std::vector<double> y, std::shared_ptr<const Common::Context> context,
                   Platform::FILETIME timestamp,
                   std::shared_ptr<const Common::SpectrometerDescription> description,
                   std::shared_ptr<const Common::SpectrometerProperties> properties,
                   std::shared_ptr<const Common::AcquisitionParametersBase> acquisitionParameters,
                   double sensorTemperature)
    : m_x(std::move(x)), m_y(std::make_shared<std::vector<double>>(std::move(y))), m_xUnit(xUnit),
      m_yUnit(yUnit), m_spectrometerDescription(std::move(description)), m_context(std::move(context)),
      m_timestamp(timestamp), m_acquisitionParameters(std::move(acquisitionParameters)),
      m_spectrometerProperties(std::move(properties)), m_sensorTemperature(sensorTemperature) {
    // gsl::narrow throws when the length does not fit in int32. The same length serves as both the
    // source and the destination count, and without a description the default range is used.
    const auto count = gsl::narrow<std::int32_t>(m_y->size());
    m_resamplingParameters = Common::ResamplingParameters(
        count, XUnitPixel,
        m_spectrometerDescription ? m_spectrometerDescription->SpectrometerWavelengthMin
                                  : c_defaultWavelengthMin,
        m_spectrometerDescription ? m_spectrometerDescription->SpectrometerWavelengthMax
                                  : c_defaultWavelengthMax,
        true, c_defaultDecay, c_defaultExtendedCount, count);
    // Given x values must pair one to one with y; missing ones become the pixel indices 0, 1, 2
    // and so on.
    if (m_x) {
        CheckCondition(m_x->size() == m_y->size());
    } else {
        m_x = std::make_shared<std::vector<double>>(m_y->size());
        std::iota(m_x->begin(), m_x->end(), 0.0);
    }
    CheckPointer(m_spectrometerDescription);
    CheckPointer(m_context);
    m_maxAbsorbance = MaxAbsorbanceOf(m_spectrometerDescription->ADConverterBits);
}

// The stored context keeps its own timestamp; the copy returned carries m_timestamp instead.
Common::Context Spectrum::Context() const {
    Common::Context context = *m_context;
    context.Timestamp = m_timestamp;
    return context;
}

Spectrum Spectrum::WithOperations(std::vector<Operation> operations) const {
    return With({.Operations = std::move(operations)});
}

// Both arrays are deep-copied, so later changes to the result's values do not reach spectra that
// share the originals.
Spectrum Spectrum::WithOwnValues() const {
    return With(
        {.X = std::make_shared<std::vector<double>>(*m_x), .Y = std::make_shared<std::vector<double>>(*m_y)});
}

// A copy of the pointed-to parameters is stored, so the caller's object is not shared.
Spectrum Spectrum::WithResamplingParameters(
    const std::shared_ptr<const Common::ResamplingParameters>& parameters) const {
    CheckPointer(parameters);
    return With({.ResamplingParameters = *parameters});
}

// Copies the whole spectrum, then replaces only the fields whose Replacement member is set; X and
// Y replace the shared pointers, not the values behind them.
Spectrum Spectrum::With(Replacement replacement) const {
    Spectrum result = *this;
    if (replacement.X) {
        result.m_x = std::move(replacement.X);
    }
    if (replacement.Y) {
        result.m_y = std::move(replacement.Y);
    }
    if (replacement.XUnit) {
        result.m_xUnit = *replacement.XUnit;
    }
    if (replacement.YUnit) {
        result.m_yUnit = *replacement.YUnit;
    }
    if (replacement.Operations) {
        result.m_operations = std::move(*replacement.Operations);
    }
    if (replacement.ResamplingParameters) {
        result.m_resamplingParameters = *replacement.ResamplingParameters;
    }
    return result;
}

} // namespace Tavrin::Kyt::Common
