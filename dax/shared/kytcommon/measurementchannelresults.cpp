/*
 * Holds one channel's sample, reference and dark spectra and derives from them the sample in a
 * requested Y unit, optionally dark corrected and resampled. GetSample subtracts the dark,
 * converts the unit, takes the reference from GetReference for the ratio units, and resamples when
 * the wanted parameters differ. It keeps the last result as a memo under m_lock, and a request
 * with the same dark flag, Y unit and resampling parameters returns that memo. Dark correction
 * raises "No valid dark spectrum." when the dark it needs has no Y values.
 */
#include "measurementchannelresults.h"

#include "resamplingparametersoperations.h"

#include "diagnostics/tavrinexception.h"

#include <utility>

namespace Tavrin::Kyt::Common {

namespace {

// Marked [[noreturn]], so callers can raise from a branch without a return after it.
[[noreturn]] void RaiseNoValidDark(std::wstring location) {
    CTavrinException(L"No valid dark spectrum.").SetLocation(std::move(location)).Throw();
}

} // namespace

MeasurementChannelResults::MeasurementChannelResults(Spectrum sample, Spectrum reference, Spectrum dark,
                                                     std::shared_ptr<const Spectrum> darkForReference,
                                                     bool useDarkForReference, bool skipIntegrationTimeTest,
                                                     std::wstring customInformation)
    : m_dark(std::move(dark)), m_darkForReference(std::move(darkForReference)),
      m_reference(std::move(reference)), m_sample(std::move(sample)),
      m_useDarkForReference(useDarkForReference), m_skipIntegrationTimeTest(skipIntegrationTimeTest),
      m_customInformation(std::move(customInformation)) {}

Spectrum MeasurementChannelResults::GetReference(bool darkCorrected) const {
    if (!darkCorrected) {
        return m_reference;
    }
    // The reference can have a dark of its own. When that dark is chosen, the shared dark m_dark
    // is not used as a fallback, even if it is valid.
    if (m_useDarkForReference) {
        if (m_darkForReference == nullptr || m_darkForReference->Y().empty()) {
            RaiseNoValidDark(TAVRIN_LOCATION());
        }
        return m_reference.DarkCorrected(*m_darkForReference, m_skipIntegrationTimeTest);
    }
    if (m_dark.Y().empty()) {
        RaiseNoValidDark(TAVRIN_LOCATION());
    }
    return m_reference.DarkCorrected(m_dark, m_skipIntegrationTimeTest);
}

Spectrum MeasurementChannelResults::GetSample(bool darkCorrected, Common::YUnit yUnit,
                                              const ResamplingParameters* parameters) const {
    // Guards the memo, m_lastResult and m_lastDarkCorrected, against concurrent callers.
    const std::scoped_lock lock(m_lock);
    // A null pointer means the sample's own resampling parameters, so no resampling takes place.
    const ResamplingParameters& wanted =
        parameters != nullptr ? *parameters : m_sample.ResamplingParameters();
    // The Y unit and parameters are read from the memo spectrum itself. The dark flag is kept
    // apart in m_lastDarkCorrected because the spectrum does not carry it.
    if (m_lastResult && darkCorrected == m_lastDarkCorrected && yUnit == m_lastResult->YUnit() &&
        wanted == m_lastResult->ResamplingParameters()) {
        return *m_lastResult;
    }

    Spectrum result = m_sample;
    if (darkCorrected) {
        if (m_dark.Y().empty()) {
            RaiseNoValidDark(TAVRIN_LOCATION());
        }
        result = m_sample.DarkCorrected(m_dark, m_skipIntegrationTimeTest);
    }
    switch (yUnit) {
    case YUnitCountsPerSecond:
        result = result.CountsPerSecond();
        break;
    case YUnitTransmittance:
        result = result.Transmittance(GetReference(darkCorrected));
        break;
    case YUnitReflectance:
        result = result.Reflectance(GetReference(darkCorrected));
        break;
    case YUnitAbsorbance:
        result = result.Absorbance(GetReference(darkCorrected));
        break;
    case YUnitKubelkaMunk:
        result = result.KubelkaMunk(GetReference(darkCorrected));
        break;
    case YUnitPercent:
        result = result.PercentOfMaximum();
        break;
    // Any other unit, plain counts for example, leaves the dark-corrected or raw counts as they
    // are.
    default:
        break;
    }
    // Resample refuses a spectrum that already has a Resampling operation, so it is called only
    // when the parameters actually differ.
    if (wanted != result.ResamplingParameters()) {
        result = result.Resample(wanted);
    }

    // Copied before the memo is touched, so that a failure keeps the previous one.
    std::optional<Spectrum> memo(result);
    m_lastResult.swap(memo);
    m_lastDarkCorrected = darkCorrected;
    return result;
}

} // namespace Tavrin::Kyt::Common
