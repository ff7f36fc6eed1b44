// A measured or computed spectrum: Y values over an X axis, their units, the history of operations that
// made it, and the descriptors of the instrument and the measurement.
//
// A spectrum is a value. Its X and Y vectors and its description, acquisition parameters and properties
// are shared with its copies and are never changed in place; an operation builds new parts for what it
// changes. Copying a spectrum copies no vector and no text: the texts of its context are shared too, so
// that the thousands of spectra of one file hold one description, whatever their times.
#pragma once

#include "acquisitionparametersbase.h"
#include "context.h"
#include "enumerations.h"
#include "resamplingparameters.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace Tavrin::Kyt::Common {

class Spectrum {
public:
    static constexpr std::int32_t m_currentVersion = 2;

    // The empty spectrum that a reader fills: no points, pixels, counts, no descriptors, a context of
    // now, default resampling parameters, an unknown sensor temperature.
    Spectrum();
    // X becomes the pixel indices 0 to n - 1 of the n values of y; a null description raises
    // CTavrinException.
    Spectrum(Common::YUnit yUnit, std::vector<double> y, Common::Context context,
             std::shared_ptr<const Common::SpectrometerDescription> description,
             std::shared_ptr<const Common::SpectrometerProperties> properties,
             std::shared_ptr<const Common::AcquisitionParametersBase> acquisitionParameters,
             double sensorTemperature);
    // The same over the given X axis, shared with its other holders and not copied (the spectra read from
    // one file keep one X vector); a null x gives the pixel indices. An x of another length than y raises
    // CTavrinException.
    Spectrum(Common::XUnit xUnit, std::shared_ptr<std::vector<double>> x, Common::YUnit yUnit,
             std::vector<double> y, Common::Context context,
             std::shared_ptr<const Common::SpectrometerDescription> description,
             std::shared_ptr<const Common::SpectrometerProperties> properties,
             std::shared_ptr<const Common::AcquisitionParametersBase> acquisitionParameters,
             double sensorTemperature);
    // The same with a context shared with other spectra, at its own time; a null context raises
    // CTavrinException.
    Spectrum(Common::XUnit xUnit, std::shared_ptr<std::vector<double>> x, Common::YUnit yUnit,
             std::vector<double> y, std::shared_ptr<const Common::Context> context,
             Platform::FILETIME timestamp, std::shared_ptr<const Common::SpectrometerDescription> description,
             std::shared_ptr<const Common::SpectrometerProperties> properties,
             std::shared_ptr<const Common::AcquisitionParametersBase> acquisitionParameters,
             double sensorTemperature);

    const std::vector<double>& X() const noexcept { return *m_x; }
    const std::vector<double>& Y() const noexcept { return *m_y; }
    Common::XUnit XUnit() const noexcept { return m_xUnit; }
    Common::YUnit YUnit() const noexcept { return m_yUnit; }
    const std::vector<Operation>& Operations() const noexcept { return m_operations; }
    const std::shared_ptr<const Common::SpectrometerDescription>& SpectrometerDescription() const noexcept {
        return m_spectrometerDescription;
    }
    // Who, where, what and when, as a value: the shared texts with this spectrum's own time.
    Common::Context Context() const;
    // The context's texts as shared with other spectra (its time stamp is not this spectrum's).
    const std::shared_ptr<const Common::Context>& SharedContext() const noexcept { return m_context; }
    Platform::FILETIME Timestamp() const noexcept { return m_timestamp; }
    const std::shared_ptr<const Common::AcquisitionParametersBase>& AcquisitionParameters() const noexcept {
        return m_acquisitionParameters;
    }
    const std::shared_ptr<const Common::SpectrometerProperties>& SpectrometerProperties() const noexcept {
        return m_spectrometerProperties;
    }
    const Common::ResamplingParameters& ResamplingParameters() const noexcept {
        return m_resamplingParameters;
    }
    // log10(2^bits - 1) of the description's converter width (16 bits when that is below 1).
    double MaxAbsorbance() const noexcept { return m_maxAbsorbance; }
    // NaN when unknown.
    double SensorTemperature() const noexcept { return m_sensorTemperature; }
    // The stream version: the current one, or the one that was read.
    std::int32_t Version() const noexcept { return m_version; }

    // A copy whose history is the given one.
    Spectrum WithOperations(std::vector<Operation> operations) const;
    // A copy whose X and Y vectors are its own, shared with no other spectrum: for a reference whose zeros
    // CheckReference is to replace while others may read the original.
    Spectrum WithOwnValues() const;
    // A copy with these resampling parameters; a null pointer raises CTavrinException.
    Spectrum
    WithResamplingParameters(const std::shared_ptr<const Common::ResamplingParameters>& parameters) const;

    // Operations that derive a new spectrum; sources stay unchanged, except that a ratio to a reference
    // replaces the zeros of the reference's Y (see CheckReference).

    // The X axis converted to another unit through metres. Conversions to and from wavenumbers reverse X
    // and Y together, so that an axis ascending in wavelength stays ascending.
    Spectrum WithXUnit(Common::XUnit xUnit) const;
    // This spectrum over another X axis of the same length.
    Spectrum WithX(Common::XUnit xUnit, const std::vector<double>& x) const;
    // Refuses a reference unfit for a ratio, then replaces each 0.0 of its Y by 1e-05 in the vector that
    // the reference shares with its copies. A reference that other threads may read needs a Y of its own
    // first (WithOwnValues).
    void CheckReference(const Spectrum& reference) const;
    // Element-wise, this spectrum on the left.
    Spectrum operator/(const Spectrum& rhs) const;
    Spectrum operator-(const Spectrum& rhs) const;
    Spectrum operator*(double factor) const;
    Spectrum operator/(double divisor) const;
    // This spectrum minus the dark one; unless skipped, their integration times must agree to 1e-06.
    Spectrum DarkCorrected(const Spectrum& dark, bool skipIntegrationTimeTest) const;
    Spectrum CountsPerSecond() const;
    // Counts as a percentage of 2^ADConverterBits.
    Spectrum PercentOfMaximum() const;
    Spectrum Absorbance(const Spectrum& reference) const;
    Spectrum Reflectance(const Spectrum& reference) const;
    Spectrum Transmittance(const Spectrum& reference) const;
    Spectrum KubelkaMunk(const Spectrum& reference) const;
    // Onto the axis that the parameters describe, through the cached resampler of the properties.
    Spectrum Resample(const Common::ResamplingParameters& parameters) const;

    friend std::ostream& operator<<(std::ostream& out, const Spectrum& spectrum);
    friend std::istream& operator>>(std::istream& in, Spectrum& spectrum);

private:
    using Values = std::shared_ptr<std::vector<double>>;

    // The largest absorbance that a converter of that width can resolve (16 bits when below 1).
    static double MaxAbsorbanceOf(std::int32_t converterBits);

    // The parts that a derived spectrum replaces; whatever is left empty stays shared with the source.
    struct Replacement {
        Values X{};
        Values Y{};
        std::optional<Common::XUnit> XUnit{};
        std::optional<Common::YUnit> YUnit{};
        std::optional<std::vector<Operation>> Operations{};
        std::optional<Common::ResamplingParameters> ResamplingParameters{};
    };
    Spectrum With(Replacement replacement) const;

    template <typename Function>
    Spectrum BinaryOperatorHelper(const Spectrum& rhs, Operation op, Function function) const;
    // The same values under another Y unit, with the last history entry replaced.
    Spectrum Relabelled(Common::YUnit yUnit, Operation op, Values y = {}) const;

    std::int32_t m_version = m_currentVersion;
    Values m_x;
    Values m_y;
    Common::XUnit m_xUnit = XUnitPixel;
    Common::YUnit m_yUnit = YUnitCounts;
    std::vector<Operation> m_operations;
    std::shared_ptr<const Common::SpectrometerDescription> m_spectrometerDescription;
    // The texts of the context, shared; the time is the spectrum's own.
    std::shared_ptr<const Common::Context> m_context;
    Platform::FILETIME m_timestamp{};
    std::shared_ptr<const Common::AcquisitionParametersBase> m_acquisitionParameters;
    std::shared_ptr<const Common::SpectrometerProperties> m_spectrometerProperties;
    Common::ResamplingParameters m_resamplingParameters;
    double m_maxAbsorbance = 0.0;
    double m_sensorTemperature = std::numeric_limits<double>::quiet_NaN();
};

} // namespace Tavrin::Kyt::Common
