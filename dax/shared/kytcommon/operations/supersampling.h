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
    // Checks every parameter and computes the output points and the factors of their sinc weights. The
    // object does not change afterwards, so one instance may serve several threads at once. Its memory
    // grows with the number of output points only, not with the window: a few hundred kilobytes at the
    // largest settings.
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

    // The sinc weight of source pixel c + m for an output point at c + delta, c its nearest pixel, is
    // sin(pi |delta - m|) / (pi |delta - m|) = (-1)^m sin(pi delta) / (pi (delta - m)): one factor per
    // point, so the weights of its window of 2E + 1 pixels are computed as they are used, not stored.
    struct ReconstructionPoint {
        // The source pixel nearest to the output point: the first of its window in the extended signal.
        std::size_t Centre = 0;
        // The output position minus Centre, within [-0.5, 0.5).
        double Offset = 0.0;
        // sin(pi Offset) / pi.
        double Scale = 0.0;
        // The weight of Centre itself.
        double CentreWeight = 0.0;
    };

    void Initialize();
    void GetXValues();
    bool Matches(const ResamplingParameters& parameters, const SpectrometerProperties& properties) const;
    std::vector<double> ExtendedSignal(std::span<const double> dataIn) const;
    double Reconstruct(std::span<const double> signal, const ReconstructionPoint& point) const noexcept;

    std::vector<double> m_xValues;
    std::vector<double> m_pixValsForRecon;
    std::vector<ReconstructionPoint> m_reconPoints;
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
