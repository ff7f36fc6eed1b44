/*
 * Builds a resampler once from checked parameters and spectrometer properties, then applies it to
 * any number of spectra of the same length. The constructor passes each setting through
 * CheckCondition. Initialize then has GetXValues lay out the output axis and the source pixel
 * position of each output point. It also precomputes, per point, the nearest pixel, the offset and
 * the sinc factors, plus the Gaussian padding factors. DoSuperSampling pads the input, optionally
 * filters it, and sums a sinc window around each output position through Reconstruct.
 * GetSuperSampling keeps the last resampler it built and reuses it while Matches finds the inputs
 * unchanged.
 */
#include "operations/supersampling.h"

#include "polynomial.h"

#include "diagnostics/tavrinexception.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace Tavrin::Kyt::Common {

namespace {

// Accepted bounds for each setter; every range is inclusive and is tested through IsValueInRange.
constexpr double g_minDecayParameter = 0.001;
constexpr double g_maxDecayParameter = 1e42;
constexpr std::int32_t g_minExtendedCount = 1;
constexpr std::int32_t g_maxExtendedCount = 8192;
constexpr double g_minWavelengthMin = 0.0;
// Both wavelength limits are in metres and capped at 2.6e-06; the wavenumber mode divides by them.
constexpr double g_maxWavelengthMin = 2.6e-06;
constexpr double g_minWavelengthMax = 0.0;
constexpr double g_maxWavelengthMax = 2.6e-06;
constexpr std::int32_t g_minTransSamplePointCount = 2;
constexpr std::int32_t g_maxTransSamplePointCount = 8192;
constexpr std::int32_t g_minSourceSamplePointCount = 2;
constexpr std::int32_t g_maxSourceSamplePointCount = 8192;
constexpr double g_minConvParam1 = -65535.0;
constexpr double g_maxConvParam1 = 65535.0;
constexpr double g_minConvParam2 = -65535.0;
constexpr double g_maxConvParam2 = 65535.0;
constexpr double g_minConvParam3 = -65535.0;
constexpr double g_maxConvParam3 = 65535.0;

// Turns a wavelength in metres into a wavenumber in cm^-1: 0.01 / 1e-6 m = 10000 cm^-1.
constexpr double c_wavenumberFactor = 0.01;
constexpr double c_nanometresPerMetre = 1e9;
// Below this argument sin(x) / x is taken as 1, which avoids 0 / 0 when an output point lies
// exactly on a pixel.
constexpr double c_smallestSincArgument = 1e-08;

// Inclusive; NaN is in no range.
template <typename T> constexpr bool IsValueInRange(T min, T max, T value) noexcept {
    return min <= value && value <= max;
}

// The four modes that GetXValues and DoSuperSampling handle; SetXAxis rejects any other XUnit
// value.
constexpr bool IsValidXAxisMode(XUnit newVal) noexcept {
    return newVal == XUnitPixel || newVal == XUnitMeters || newVal == XUnitNanometers ||
           newVal == XUnitWavenumber;
}

// Rounds half up; only called for positions already known to be non-negative.
std::size_t NearestPixel(double position) noexcept {
    // Example: 2.5 gives pixel 3 and 2.4999 gives pixel 2, so the offset from the pixel stays
    // within [-0.5, 0.5).
    return static_cast<std::size_t>(position + 0.5);
}

// Equal as polynomials: trailing zero coefficients do not count.
bool IsSamePolynomial(std::span<const double> lhs, std::span<const double> rhs) {
    // last - rbegin is the count of trailing zeros; keeping size minus that count drops them, so
    // {1, 2, 0} and {1, 2} compare equal.
    const auto significant = [](std::span<const double> coefficients) {
        const auto last = std::find_if(coefficients.rbegin(), coefficients.rend(),
                                       [](double coefficient) { return coefficient != 0.0; });
        return coefficients.first(coefficients.size() -
                                  static_cast<std::size_t>(last - coefficients.rbegin()));
    };
    return std::ranges::equal(significant(lhs), significant(rhs));
}

} // namespace

SuperSampling::SuperSampling(const ResamplingParameters& parameters,
                             const SpectrometerProperties& properties) {
    SetDecayParameter(parameters.Decay);
    m_fillFactorCompensation = parameters.FillFactorCompensation;
    SetExtendedCount(parameters.ExtendedCount);
    // The axis mode is set first because it decides whether the wavelength limits are checked at
    // all; in pixel mode they stay 0.0 and Matches ignores them.
    SetXAxis(parameters.XUnit);
    if (m_xAxis != XUnitPixel) {
        SetWavelengthMin(parameters.WavelengthMin);
        SetWavelengthMax(parameters.WavelengthMax);
        // The limits must also be strictly increasing, so equal limits are rejected here even
        // though each passes its own range.
        CheckCondition(parameters.WavelengthMin < parameters.WavelengthMax);
    }
    SetTransSamplePointCount(parameters.DestinationCount);
    SetSourceSamplePointCount(parameters.SourceCount);
    SetSpectrometerProperties(properties);
    // Initialize reads every member set above, so it must come last.
    Initialize();
}

void SuperSampling::SetDecayParameter(double newVal) {
    CheckCondition(IsValueInRange(g_minDecayParameter, g_maxDecayParameter, newVal));
    m_decayParameter = newVal;
}

void SuperSampling::SetExtendedCount(std::int32_t newVal) {
    CheckCondition(IsValueInRange(g_minExtendedCount, g_maxExtendedCount, newVal));
    m_extendedCount = newVal;
}

void SuperSampling::SetXAxis(Common::XUnit newVal) {
    CheckCondition(IsValidXAxisMode(newVal));
    m_xAxis = newVal;
}

void SuperSampling::SetWavelengthMin(double newVal) {
    CheckCondition(IsValueInRange(g_minWavelengthMin, g_maxWavelengthMin, newVal));
    m_wavelengthMin = newVal;
}

void SuperSampling::SetWavelengthMax(double newVal) {
    CheckCondition(IsValueInRange(g_minWavelengthMax, g_maxWavelengthMax, newVal));
    m_wavelengthMax = newVal;
}

void SuperSampling::SetTransSamplePointCount(std::int32_t newVal) {
    CheckCondition(IsValueInRange(g_minTransSamplePointCount, g_maxTransSamplePointCount, newVal));
    m_transSamplePointCount = newVal;
}

void SuperSampling::SetSourceSamplePointCount(std::int32_t newVal) {
    CheckCondition(IsValueInRange(g_minSourceSamplePointCount, g_maxSourceSamplePointCount, newVal));
    m_sourceSamplePointCount = newVal;
}

void SuperSampling::SetSpectrometerProperties(const SpectrometerProperties& properties) {
    CheckCondition(IsValueInRange(g_minConvParam1, g_maxConvParam1, properties.C1));
    CheckCondition(IsValueInRange(g_minConvParam2, g_maxConvParam2, properties.C2));
    CheckCondition(IsValueInRange(g_minConvParam3, g_maxConvParam3, properties.C3));
    m_convParam1 = properties.C1;
    m_convParam2 = properties.C2;
    m_convParam3 = properties.C3;
    m_wavelengthToPixel = properties.Q;
}

void SuperSampling::Initialize() {
    const auto count = static_cast<std::size_t>(m_transSamplePointCount);
    // Both vectors are sized before GetXValues, which writes into them by index.
    m_xValues.assign(count, 0.0);
    m_pixValsForRecon.assign(count, 0.0);
    GetXValues();

    m_reconPoints.resize(count);
    for (std::size_t counter = 0; counter < count; ++counter) {
        const double position = m_pixValsForRecon[counter];
        ReconstructionPoint& point = m_reconPoints[counter];
        // Example: a position of 10.25 gives Centre 10, Offset 0.25, Scale sin(pi/4)/pi ≈ 0.225
        // and CentreWeight sin(pi/4)/(pi/4) ≈ 0.900; a position of exactly 10 gives Scale 0 and
        // weight 1, so the output copies pixel 10.
        point.Centre = NearestPixel(position);
        point.Offset = position - static_cast<double>(point.Centre);
        point.Scale = std::sin(point.Offset * std::numbers::pi) / std::numbers::pi;
        const double argument = std::abs(point.Offset) * std::numbers::pi;
        point.CentreWeight = argument < c_smallestSincArgument ? 1.0 : std::sin(argument) / argument;
    }

    // Holds E + 1 entries so that index E, the outermost padding value, exists; index 0 is never
    // read by ExtendedSignal. With decay 10, distance 1 gives exp(-0.1) ≈ 0.905 and distance 3
    // gives exp(-0.9) ≈ 0.407.
    m_paddingFactors.resize(static_cast<std::size_t>(m_extendedCount) + 1);
    for (std::size_t distance = 0; distance < m_paddingFactors.size(); ++distance) {
        const auto offset = static_cast<double>(distance);
        m_paddingFactors[distance] = std::exp(-(offset * offset) / m_decayParameter);
    }
}

// Fills m_xValues with the equally spaced axis in the output unit and m_pixValsForRecon with the
// matching fractional source pixel, then checks every pixel position.
void SuperSampling::GetXValues() {
    const auto count = static_cast<std::size_t>(m_transSamplePointCount);
    const double intervals = static_cast<double>(m_transSamplePointCount - 1);
    const std::size_t last = count - 1;
    switch (m_xAxis) {
    case XUnitPixel: {
        // Example: S = 512 and D = 256 give a step of 511 / 255 ≈ 2.004 pixels, running from 0 to
        // exactly 511.
        const double lastPixel = static_cast<double>(m_sourceSamplePointCount - 1);
        for (std::size_t counter = 0; counter < count; ++counter) {
            m_xValues[counter] = lastPixel * static_cast<double>(counter) / intervals;
            m_pixValsForRecon[counter] = m_xValues[counter];
        }
        break;
    }
    case XUnitMeters:
    case XUnitNanometers:
        // The last point is written outside the loop from the limit itself, so rounding in the
        // interpolation cannot move it.
        for (std::size_t counter = 0; counter < last; ++counter) {
            const double wavelength = m_wavelengthMin + (m_wavelengthMax - m_wavelengthMin) *
                                                            static_cast<double>(counter) / intervals;
            m_xValues[counter] = wavelength;
            // Q maps a wavelength in metres to a fractional pixel position; nanometre mode uses
            // the same metres and scales only the axis written out.
            m_pixValsForRecon[counter] = EvaluatePolynomial(m_wavelengthToPixel, wavelength);
        }
        m_xValues[last] = m_wavelengthMax;
        m_pixValsForRecon[last] = EvaluatePolynomial(m_wavelengthToPixel, m_wavelengthMax);
        break;
    case XUnitWavenumber: {
        // Wavenumbers rise as wavelengths fall, so the axis runs from 0.01 / max to 0.01 / min and
        // its last point maps back to WavelengthMin.
        const double lowest = c_wavenumberFactor / m_wavelengthMax;
        const double highest = c_wavenumberFactor / m_wavelengthMin;
        for (std::size_t counter = 0; counter < last; ++counter) {
            const double wavenumber = lowest + (highest - lowest) * static_cast<double>(counter) / intervals;
            m_xValues[counter] = wavenumber;
            m_pixValsForRecon[counter] =
                EvaluatePolynomial(m_wavelengthToPixel, c_wavenumberFactor / wavenumber);
        }
        m_xValues[last] = highest;
        m_pixValsForRecon[last] = EvaluatePolynomial(m_wavelengthToPixel, m_wavelengthMin);
        break;
    }
    // Unreachable after SetXAxis, which admits only the four modes above.
    default:
        break;
    }

    // The window of a position spans E pixels either side of its nearest pixel, and the extended signal
    // ends E values after pixel S - 1: a position whose nearest pixel is S or above is out of range too.
    const auto IsValueInRange = [](double min, std::int32_t sourceCount, double position) {
        const auto pixelCount = static_cast<std::size_t>(sourceCount);
        return min <= position && position <= sourceCount && NearestPixel(position) < pixelCount;
    };
    // Every output point must fall inside the source before Initialize derives indices into the
    // extended signal from it; a calibration polynomial that maps the range outside the detector
    // is rejected here.
    for (std::size_t counter = 0; counter < count; ++counter) {
        CheckCondition(IsValueInRange(0.0, m_sourceSamplePointCount, m_pixValsForRecon[counter]));
    }
}

// Lays out E padding values, the S input values and E more, so pixel p sits at index p + E. The
// padding repeats the edge value scaled by exp(-m^2 / Decay) at distance m: with Decay 10, the
// value next to the first pixel is 0.905 times that pixel. dataIn must not be empty;
// DoSuperSampling ensures at least two values.
std::vector<double> SuperSampling::ExtendedSignal(std::span<const double> dataIn) const {
    const auto padding = static_cast<std::size_t>(m_extendedCount);
    std::vector<double> extended(dataIn.size() + 2 * padding);
    for (std::size_t distance = 1; distance <= padding; ++distance) {
        extended[padding - distance] = m_paddingFactors[distance] * dataIn.front();
        extended[padding + dataIn.size() - 1 + distance] = m_paddingFactors[distance] * dataIn.back();
    }
    std::ranges::copy(dataIn, extended.begin() + static_cast<std::ptrdiff_t>(padding));
    if (!m_fillFactorCompensation) {
        return extended;
    }
    // The filter reads from the unfiltered vector, so each output uses the original neighbours;
    // the first and last extended values have one neighbour only and stay unfiltered.
    std::vector<double> filtered(extended);
    for (std::size_t index = 1; index + 1 < extended.size(); ++index) {
        filtered[index] = m_convParam1 * extended[index - 1] + m_convParam2 * extended[index] +
                          m_convParam3 * extended[index + 1];
    }
    return filtered;
}

// Sums the sinc-weighted window of 2E + 1 pixels around point.Centre. Every index stays inside the
// signal: GetXValues keeps Centre below S, the signal has S + 2E values, and the highest index
// read is S - 1 + 2E.
double SuperSampling::Reconstruct(std::span<const double> signal,
                                  const ReconstructionPoint& point) const noexcept {
    // Window pixels c - E to c + E sit at c to c + 2E of the extended signal.
    const auto padding = static_cast<std::size_t>(m_extendedCount);
    const std::size_t centre = point.Centre + padding;
    // Pixels c - k and c + k share the sign (-1)^k of their weights, and their two quotients one divisor:
    // a / (delta + k) + b / (delta - k) = (a (delta - k) + b (delta + k)) / ((delta + k) (delta - k)).
    double sum = 0.0;
    // Starts at -1 for k = 1, the (-1)^k of the two nearest neighbours.
    double sign = -1.0;
    for (std::size_t distance = 1; distance <= padding; ++distance) {
        const auto offset = static_cast<double>(distance);
        // before = delta + k and after = delta - k never vanish, since delta lies in [-0.5, 0.5)
        // and k is at least 1.
        const double before = point.Offset + offset;
        const double after = point.Offset - offset;
        sum += sign * (signal[centre - distance] * after + signal[centre + distance] * before) /
               (before * after);
        sign = -sign;
    }
    // Scale is the common factor sin(pi delta) / pi taken out of every neighbour's weight.
    return point.CentreWeight * signal[centre] + point.Scale * sum;
}

void SuperSampling::DoSuperSampling(std::span<const double> dataIn, std::span<double> dataOut,
                                    std::span<double> xDataOut) const {
    // The size checks come before ExtendedSignal, whose edge reads need a non-empty input.
    CheckCondition(dataIn.size() == (size_t)m_sourceSamplePointCount);
    CheckCondition(dataOut.size() == (size_t)m_transSamplePointCount);
    CheckCondition(xDataOut.size() == (size_t)m_transSamplePointCount);

    // The padded signal is built once per call and shared by every output point.
    const std::vector<double> signal = ExtendedSignal(dataIn);
    for (std::size_t counter = 0; counter < dataOut.size(); ++counter) {
        dataOut[counter] += Reconstruct(signal, m_reconPoints[counter]);
    }

    // m_xValues holds metres in both wavelength modes; only the copy written out is scaled to
    // nanometres.
    const double scale = m_xAxis == XUnitNanometers ? c_nanometresPerMetre : 1.0;
    std::ranges::transform(m_xValues, xDataOut.begin(), [scale](double x) { return x * scale; });
}

// Compares only what the resampler was built from: the wavelength range and Q matter only off the
// pixel axis, and C1 to C3 only with fill-factor compensation on. The comparisons are exact, so a
// limit that differs in its last bit causes a rebuild.
bool SuperSampling::Matches(const ResamplingParameters& parameters,
                            const SpectrometerProperties& properties) const {
    if (parameters.SourceCount != m_sourceSamplePointCount ||
        parameters.DestinationCount != m_transSamplePointCount || parameters.XUnit != m_xAxis) {
        return false;
    }
    if (m_xAxis != XUnitPixel &&
        (parameters.WavelengthMin != m_wavelengthMin || parameters.WavelengthMax != m_wavelengthMax ||
         !IsSamePolynomial(properties.Q, m_wavelengthToPixel))) {
        return false;
    }
    if (parameters.Decay != m_decayParameter || parameters.ExtendedCount != m_extendedCount ||
        parameters.FillFactorCompensation != m_fillFactorCompensation) {
        return false;
    }
    return !m_fillFactorCompensation ||
           (properties.C1 == m_convParam1 && properties.C2 == m_convParam2 && properties.C3 == m_convParam3);
}

std::shared_ptr<const SuperSampling>
SuperSampling::GetSuperSampling(const ResamplingParameters& parameters,
                                const SpectrometerProperties& properties) {
    // Function-local statics: their first creation is thread-safe.
    static std::mutex cacheLock;
    static std::shared_ptr<const SuperSampling> cached;

    // The lock covers both Matches and construction, so callers with differing parameters build
    // one at a time. Callers still holding the old instance keep it alive through their shared_ptr
    // after it is replaced.
    const std::scoped_lock lock(cacheLock);
    if (cached == nullptr || !cached->Matches(parameters, properties)) {
        cached = std::make_shared<const SuperSampling>(parameters, properties);
    }
    return cached;
}

} // namespace Tavrin::Kyt::Common
