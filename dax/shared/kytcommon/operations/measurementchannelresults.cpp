/*
 * Holds one channel's sample, reference and dark spectra and derives from them the sample in a
 * requested Y unit, optionally dark corrected and resampled, with the last result kept as a memo
 * under m_lock. The ratio units take their reference through ReferenceForRatio. CheckReference
 * there writes substitutes over the zeros of the reference's Y in place, so ReferenceForRatio
 * first gives m_reference values of its own. GetReference(bool) reads m_reference only under
 * m_lock and dark-corrects a copy outside it.
 */
#include "measurementchannelresults.h"

#include "resamplingparametersoperations.h"

#include "diagnostics/tavrinexception.h"

#include <algorithm>
#include <utility>

namespace Tavrin::Kyt::Common {

namespace {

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
    // m_reference can be reassigned by ReferenceForRatio while GetSample holds the lock, so the
    // copy is taken under the lock. The lock is released before the dark correction.
    std::unique_lock lock(m_lock);
    const Spectrum reference = m_reference;
    lock.unlock();
    return GetReference(reference, darkCorrected);
}

// Takes no lock, so it can run inside GetSample, which already holds m_lock. An empty dark, or a
// missing dark when m_useDarkForReference is set, raises "No valid dark spectrum.".
Spectrum MeasurementChannelResults::GetReference(const Spectrum& reference, bool darkCorrected) const {
    if (!darkCorrected) {
        return reference;
    }
    if (m_useDarkForReference) {
        if (m_darkForReference == nullptr || m_darkForReference->Y().empty()) {
            RaiseNoValidDark(TAVRIN_LOCATION());
        }
        return reference.DarkCorrected(*m_darkForReference, m_skipIntegrationTimeTest);
    }
    if (m_dark.Y().empty()) {
        RaiseNoValidDark(TAVRIN_LOCATION());
    }
    return reference.DarkCorrected(m_dark, m_skipIntegrationTimeTest);
}

// Called only from GetSample, with m_lock held, which covers the reassignment of m_reference in
// this const method.
Spectrum MeasurementChannelResults::ReferenceForRatio(bool darkCorrected) const {
    // The ratio replaces the zeros of the reference's Y in place. A dark-corrected reference has a new Y
    // anyway; the stored one gets a copy of its own first, so that neither the spectrum that the channel
    // was built from nor a reference handed out earlier is written while others may read it.
    if (!darkCorrected && std::ranges::find(m_reference.Y(), 0.0) != m_reference.Y().end()) {
        // The test runs only when the stored reference contains a zero, because only then does the
        // ratio write to it.
        m_reference = m_reference.WithOwnValues();
    }
    // A dark-corrected reference is a new spectrum from the subtraction, so m_reference is left as
    // it is.
    return GetReference(m_reference, darkCorrected);
}

Spectrum MeasurementChannelResults::GetSample(bool darkCorrected, Common::YUnit yUnit,
                                              const ResamplingParameters* parameters) const {
    // GetReference(bool) takes m_lock itself, so this method reaches the reference only through
    // ReferenceForRatio and the lock-free overload.
    const std::scoped_lock lock(m_lock);
    const ResamplingParameters& wanted =
        parameters != nullptr ? *parameters : m_sample.ResamplingParameters();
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
        // Each ratio unit dark-corrects the reference exactly when the sample was dark-corrected,
        // so both sides are on the same footing.
        result = result.Transmittance(ReferenceForRatio(darkCorrected));
        break;
    case YUnitReflectance:
        result = result.Reflectance(ReferenceForRatio(darkCorrected));
        break;
    case YUnitAbsorbance:
        result = result.Absorbance(ReferenceForRatio(darkCorrected));
        break;
    case YUnitKubelkaMunk:
        result = result.KubelkaMunk(ReferenceForRatio(darkCorrected));
        break;
    case YUnitPercent:
        result = result.PercentOfMaximum();
        break;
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
    // The swap takes the place of the old memo only after the copy above has succeeded.
    m_lastResult.swap(memo);
    m_lastDarkCorrected = darkCorrected;
    return result;
}

} // namespace Tavrin::Kyt::Common
