/*
 * Provides Spectrum's arithmetic and unit conversions. Each operation returns a new Spectrum
 * through With, allocating new X or Y vectors and appending its step to the operation history. X
 * conversions always pass through metres: the current unit is turned into metres, then metres into
 * the target unit. Y conversions start from counts and cover dark subtraction, counts per second,
 * percent of the converter's full scale and the ratio units against a reference. A spectrum can be
 * resampled only once.
 */
#include "spectrum.h"

#include "operations/supersampling.h"
#include "polynomial.h"
#include "resamplingparametersoperations.h"

#include "diagnostics/tavrinexception.h"

#include <gsl/narrow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Tavrin::Kyt::Common {

namespace {

// Stands in for zero reference values and zero Kubelka-Munk ratios, so that no division by zero
// occurs.
constexpr double c_zeroSubstitute = 1e-05;
// Turns metres into cm^-1: 500 nm is 5e-7 m, and 0.01 / 5e-7 gives 20000 cm^-1.
constexpr double c_wavenumberFactor = 0.01;
constexpr double c_nanometresPerMetre = 1e9;
constexpr double c_integrationTimeTolerance = 1e-06;
constexpr double c_percentScale = 100.0;

bool IsEqualIntegrationTime(double integrationTime, double other) noexcept {
    // The test is relative: the two times match when their ratio differs from 1 by less than one
    // part per million.
    return std::abs(1.0 - integrationTime / other) < c_integrationTimeTolerance;
}

// The laser line of a Raman spectrometer in cm^-1; 0.0 for any other instrument.
double LaserWavenumber(const SpectrometerDescription* description) noexcept {
    if (description == nullptr || description->SpectrometerWavelengthRamanLaser == 0.0) {
        return 0.0;
    }
    // For a 785 nm laser, 0.01 / 785e-9 gives about 12738.85 cm^-1.
    return c_wavenumberFactor / description->SpectrometerWavelengthRamanLaser;
}

void CheckRamanLaser(double laserWavenumber) {
    if (laserWavenumber == 0.0) {
        CTavrinException(L"XUnitRamanshift possible with Raman spectrometer only").Throw();
    }
}

template <typename Function> void Transform(std::vector<double>& values, Function function) {
    std::ranges::transform(values, values.begin(), function);
}

} // namespace

Spectrum Spectrum::WithXUnit(Common::XUnit xUnit) const {
    if (xUnit == m_xUnit) {
        return *this;
    }
    CheckCondition(m_x && m_spectrometerProperties);

    // X is copied so that spectra sharing the original vector keep their axis.
    Spectrum result = With({.X = std::make_shared<std::vector<double>>(*m_x)});
    std::vector<double>& x = *result.m_x;
    const double laser = LaserWavenumber(m_spectrometerDescription.get());
    // A wavenumber axis runs against the wavelength axis: turn it, and Y with it.
    const auto reverse = [&result, &x] {
        std::ranges::reverse(x);
        result.m_y = std::make_shared<std::vector<double>>(result.m_y->rbegin(), result.m_y->rend());
    };

    switch (result.m_xUnit) {
    case XUnitRamanshift:
        CheckRamanLaser(laser);
        // A Raman shift s is the laser wavenumber minus the scattered wavenumber, so the
        // wavelength is 0.01 / (laser - s).
        Transform(x, [laser](double shift) { return c_wavenumberFactor / (laser - shift); });
        break;
    case XUnitWavenumber:
        Transform(x, [](double wavenumber) { return c_wavenumberFactor / wavenumber; });
        reverse();
        break;
    case XUnitPixel:
        // P maps pixels to metres; Q, below, maps metres back to pixels.
        Transform(x,
                  [&p = m_spectrometerProperties->P](double pixel) { return EvaluatePolynomial(p, pixel); });
        break;
    case XUnitNanometers:
        Transform(x, [](double nanometres) { return nanometres / c_nanometresPerMetre; });
        break;
    case XUnitMeters:
        break;
    default:
        // Any unit not listed makes this condition false and so raises.
        CheckCondition(result.m_xUnit == XUnitMeters &&
                       (xUnit == XUnitNanometers || xUnit == XUnitPixel || xUnit == XUnitWavenumber ||
                        xUnit == XUnitRamanshift));
    }
    result.m_xUnit = XUnitMeters;
    if (xUnit == XUnitMeters) {
        return result;
    }

    switch (xUnit) {
    case XUnitNanometers:
        Transform(x, [](double metres) { return metres * c_nanometresPerMetre; });
        break;
    case XUnitPixel:
        Transform(
            x, [&q = m_spectrometerProperties->Q](double metres) { return EvaluatePolynomial(q, metres); });
        break;
    case XUnitWavenumber:
        Transform(x, [](double metres) { return c_wavenumberFactor / metres; });
        reverse();
        break;
    case XUnitRamanshift:
        CheckRamanLaser(laser);
        // At a 785 nm laser, 850 nm gives 12738.85 - 11764.71, about 974 cm^-1 of shift.
        Transform(x, [laser](double metres) { return laser - c_wavenumberFactor / metres; });
        break;
    default:
        CheckCondition(result.m_xUnit == XUnitMeters &&
                       (xUnit == XUnitNanometers || xUnit == XUnitPixel || xUnit == XUnitWavenumber ||
                        xUnit == XUnitRamanshift));
    }
    result.m_xUnit = xUnit;
    return result;
}

Spectrum Spectrum::WithX(Common::XUnit xUnit, const std::vector<double>& x) const {
    // A new axis must have one X for each Y value.
    CheckCondition(m_y->size() == x.size());
    return With({.X = std::make_shared<std::vector<double>>(x), .XUnit = xUnit});
}

// Works on a const reference yet writes its shared Y vector, for example {0, 4} becomes {1e-05,
// 4}. GetSample therefore passes references whose Y it owns.
void Spectrum::CheckReference(const Spectrum& reference) const {
    CheckCondition(m_yUnit == YUnitCounts && reference.m_yUnit == YUnitCounts);
    CheckPointer(m_acquisitionParameters);
    CheckPointer(reference.m_acquisitionParameters);
    // Only zeros are written, so a reference without zeros is never touched.
    std::ranges::replace(*reference.m_y, 0.0, c_zeroSubstitute);
}

template <typename Function>
Spectrum Spectrum::BinaryOperatorHelper(const Spectrum& rhs, Operation op, Function function) const {
    // The Y vectors must be of equal length, because transform walks both in step.
    if (m_y->size() != rhs.m_y->size()) {
        // The established text of this check: Y is an accessor here, so it cannot be quoted as written.
        Detail::RaiseCheck(c_conditionTemplate, "Y.size() == rhs.Y.size()", __PRETTY_FUNCTION__, __FILE__,
                           __LINE__);
    }
    auto y = std::make_shared<std::vector<double>>(m_y->size());
    std::ranges::transform(*m_y, *rhs.m_y, y->begin(), function);
    std::vector<Operation> operations = m_operations;
    operations.push_back(op);
    return With({.Y = std::move(y), .Operations = std::move(operations)});
}

Spectrum Spectrum::operator/(const Spectrum& rhs) const {
    return BinaryOperatorHelper(rhs, Operation::Div, std::divides<>());
}

Spectrum Spectrum::operator-(const Spectrum& rhs) const {
    return BinaryOperatorHelper(rhs, Operation::Sub, std::minus<>());
}

Spectrum Spectrum::operator*(double factor) const {
    auto y = std::make_shared<std::vector<double>>(*m_y);
    Transform(*y, [factor](double value) { return factor * value; });
    std::vector<Operation> operations = m_operations;
    operations.push_back(Operation::Scale);
    return With({.Y = std::move(y), .Operations = std::move(operations)});
}

Spectrum Spectrum::operator/(double divisor) const {
    auto y = std::make_shared<std::vector<double>>(*m_y);
    Transform(*y, [divisor](double value) { return value / divisor; });
    std::vector<Operation> operations = m_operations;
    operations.push_back(Operation::Scale);
    return With({.Y = std::move(y), .Operations = std::move(operations)});
}

// Replaces the last step instead of appending one. CountsPerSecond thus records CountsPerSecond
// where operator/ recorded Scale, so a non-empty history is required.
Spectrum Spectrum::Relabelled(Common::YUnit yUnit, Operation op, Values y) const {
    std::vector<Operation> operations = m_operations;
    operations.back() = op;
    return With({.Y = std::move(y), .YUnit = yUnit, .Operations = std::move(operations)});
}

Spectrum Spectrum::DarkCorrected(const Spectrum& dark, bool skipIntegrationTimeTest) const {
    CheckCondition(m_yUnit == YUnitCounts && dark.m_yUnit == YUnitCounts);
    CheckPointer(m_acquisitionParameters);
    CheckPointer(dark.m_acquisitionParameters);
    // The dark must be taken with the same integration time unless the caller skips the test.
    if (!skipIntegrationTimeTest) {
        CheckCondition(IsEqualIntegrationTime(m_acquisitionParameters->IntegrationTime,
                                              dark.m_acquisitionParameters->IntegrationTime));
    }
    return *this - dark;
}

Spectrum Spectrum::CountsPerSecond() const {
    if (m_yUnit == YUnitCountsPerSecond) {
        return *this;
    }
    CheckCondition(m_yUnit == YUnitCounts);
    CheckPointer(m_acquisitionParameters);
    // For example, 5000 counts at an integration time of 0.5 give 10000.
    return (*this / m_acquisitionParameters->IntegrationTime)
        .Relabelled(YUnitCountsPerSecond, Operation::CountsPerSecond);
}

Spectrum Spectrum::PercentOfMaximum() const {
    if (m_yUnit == YUnitPercent) {
        return *this;
    }
    CheckCondition(m_yUnit == YUnitCounts);
    CheckPointer(m_spectrometerDescription);
    // With 16 converter bits, the full scale is 65536, so 32768 counts become 50 percent.
    const double fullScale = std::exp2(m_spectrometerDescription->ADConverterBits);
    return (*this * (c_percentScale / fullScale)).Relabelled(YUnitPercent, Operation::PercentOfMaximum);
}

Spectrum Spectrum::Absorbance(const Spectrum& reference) const {
    CheckReference(reference);
    const Spectrum ratio = *this / reference;
    const double maximum = m_maxAbsorbance;
    auto y = std::make_shared<std::vector<double>>(*ratio.m_y);
    // A ratio of 0.01 gives an absorbance of 2. A ratio at or below zero gives m_maxAbsorbance,
    // and every result is capped at that value.
    Transform(*y, [maximum](double value) {
        if (value > 0.0) {
            value = -std::log10(value);
        } else if (value <= 0.0) {
            value = maximum;
        }
        // NaN passes both tests unchanged.
        return value > maximum ? maximum : value;
    });
    return ratio.Relabelled(YUnitAbsorbance, Operation::Absorbance, std::move(y));
}

Spectrum Spectrum::Reflectance(const Spectrum& reference) const {
    CheckReference(reference);
    return (*this / reference).Relabelled(YUnitReflectance, Operation::Reflectance);
}

Spectrum Spectrum::Transmittance(const Spectrum& reference) const {
    CheckReference(reference);
    return (*this / reference).Relabelled(YUnitTransmittance, Operation::Transmittance);
}

Spectrum Spectrum::KubelkaMunk(const Spectrum& reference) const {
    CheckReference(reference);
    const Spectrum ratio = *this / reference;
    auto y = std::make_shared<std::vector<double>>(*ratio.m_y);
    Transform(*y, [](double value) {
        // A ratio of 0.5 gives 0.25 / 1.0 = 0.25. A zero ratio takes the substitute, so the
        // division stays finite.
        const double r = value == 0.0 ? c_zeroSubstitute : value;
        return (1.0 - r) * (1.0 - r) / (2.0 * r);
    });
    return ratio.Relabelled(YUnitKubelkaMunk, Operation::KubelkaMunk, std::move(y));
}

Spectrum Spectrum::Resample(const Common::ResamplingParameters& parameters) const {
    // A second resampling is refused, which is why GetSample resamples only on a mismatch.
    const bool bResampled = std::ranges::find(m_operations, Operation::Resampling) != m_operations.end();
    CheckCondition(!bResampled);
    CheckPointer(m_spectrometerProperties);

    Common::ResamplingParameters working =
        WithSourceCount(parameters, gsl::narrow<std::int32_t>(m_y->size()));
    // A Raman axis is resampled on wavenumbers, and the shift is applied to the result afterwards.
    if (working.XUnit == XUnitRamanshift) {
        working.XUnit = XUnitWavenumber;
    }
    // The resampler checks the counts, so nothing is allocated for counts that it refuses.
    const std::shared_ptr<const SuperSampling> resampler =
        SuperSampling::GetSuperSampling(working, *m_spectrometerProperties);
    // The resampler above has already accepted DestinationCount, so the cast allocates only counts
    // that it takes.
    const auto count = static_cast<std::size_t>(working.DestinationCount);
    auto x = std::make_shared<std::vector<double>>(count);
    auto y = std::make_shared<std::vector<double>>(count);
    resampler->DoSuperSampling(*m_y, *y, *x);

    Spectrum result = With({.X = std::move(x), .Y = std::move(y), .XUnit = working.XUnit});
    if (parameters.XUnit == XUnitRamanshift) {
        result = result.WithXUnit(XUnitRamanshift);
    }
    std::vector<Operation> operations = m_operations;
    operations.push_back(Operation::Resampling);
    // The requested parameters are stored, including a Raman X unit, so a later comparison with
    // the same request finds them equal.
    return result.With({.Operations = std::move(operations), .ResamplingParameters = parameters});
}

} // namespace Tavrin::Kyt::Common
