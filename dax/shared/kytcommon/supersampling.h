// Resampling of the pixel values of a spectrum onto points equally spaced in pixel position, wavelength
// or wavenumber: Gaussian padding at both ends, an optional three-tap fill-factor compensation filter and
// sinc interpolation over a window of 2E + 1 pixels.
#pragma once

#include "enumerations.h"
#include "resamplingparameters.h"
#include "spectrometerproperties.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Tavrin::Kyt::Common {

class SuperSampling {
public:
    // Checks every parameter and computes the output points and their sinc weights. The object does not
    // change afterwards, so one instance may serve several threads at once.
    SuperSampling(const ResamplingParameters& parameters, const SpectrometerProperties& properties);

    // The resampler of the process-wide one-entry cache; a new one replaces it when the parameters or the
    // properties that it depends on differ. A failed construction leaves the cache as it was.
    static std::shared_ptr<const SuperSampling> GetSuperSampling(const ResamplingParameters& parameters,
                                                                 const SpectrometerProperties& properties);

    // Adds the resampled values to dataOut (zero-filled by the caller) and writes the output axis to
    // xDataOut: pixels, metres, nanometres or wavenumbers in cm^-1 by the axis mode.
    void DoSuperSampling(std::span<const double> dataIn, std::span<double> dataOut,
                         std::span<double> xDataOut) const;

private:
    void SetDecayParameter(double newVal);
    void SetExtendedCount(std::int32_t newVal);
    void SetXAxis(Common::XUnit newVal);
    void SetWavelengthMin(double newVal);
    void SetWavelengthMax(double newVal);
    void SetTransSamplePointCount(std::int32_t newVal);
    void SetSourceSamplePointCount(std::int32_t newVal);
    void SetSpectrometerProperties(const SpectrometerProperties& properties);

    void Initialize();
    void GetXValues();
    bool Matches(const ResamplingParameters& parameters, const SpectrometerProperties& properties) const;
    std::size_t WindowLength() const noexcept;
    std::vector<double> ExtendedSignal(std::span<const double> dataIn) const;

    std::vector<double> m_xValues;
    std::vector<double> m_pixValsForRecon;
    // The source pixel nearest to each output point: the first of its window in the extended signal.
    std::vector<std::size_t> m_reconCentres;
    // T rows of 2E + 1 weights, one row after the other.
    std::vector<double> m_reconWeights;
    // exp(-m^2 / Decay) for m = 0 to E: the fall-off of the padding beyond each edge.
    std::vector<double> m_paddingFactors;
    double m_decayParameter = 0.0;
    bool m_fillFactorCompensation = false;
    std::int32_t m_extendedCount = 0;
    double m_convParam1 = 0.0;
    double m_convParam2 = 0.0;
    double m_convParam3 = 0.0;
    Common::XUnit m_xAxis = XUnitPixel;
    double m_wavelengthMin = 0.0;
    double m_wavelengthMax = 0.0;
    std::int32_t m_sourceSamplePointCount = 0;
    std::int32_t m_transSamplePointCount = 0;
    std::vector<double> m_wavelengthToPixel;
};

} // namespace Tavrin::Kyt::Common
