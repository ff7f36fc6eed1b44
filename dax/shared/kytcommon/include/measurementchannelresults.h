// The raw spectra of one measurement channel, and the sample derived from them on request.
#pragma once

#include "enumerations.h"
#include "resamplingparameters.h"
#include "spectrum.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Tavrin::Kyt::Common {

class MeasurementChannelResults {
public:
    // A dark spectrum without values means that the channel has none. With useDarkForReference the
    // reference is dark-corrected with darkForReference instead of dark; skipIntegrationTimeTest is handed
    // to every dark correction.
    MeasurementChannelResults(Spectrum sample, Spectrum reference, Spectrum dark,
                              std::shared_ptr<const Spectrum> darkForReference = {},
                              bool useDarkForReference = false, bool skipIntegrationTimeTest = false,
                              std::wstring customInformation = {});
    // The spectra are fixed for the life of the object: a channel with other spectra is a new object, and
    // so starts without a remembered sample. Each channel replaces the zeros of its reference for ratios
    // in a Y of its own, so channels built from one reference may serve different threads at once.
    MeasurementChannelResults(const MeasurementChannelResults&) = delete;
    MeasurementChannelResults& operator=(const MeasurementChannelResults&) = delete;

    // The sample, optionally dark-corrected, in yUnit (YUnitCounts: as measured) and resampled with
    // parameters (null: the sample's own). The last result is remembered, so that a repeated request
    // costs nothing; concurrent requests are serialised.
    Spectrum GetSample(bool darkCorrected, Common::YUnit yUnit, const ResamplingParameters* parameters) const;
    // Without dark correction, the zeros of the reference are 1e-05 once a ratio has been requested.
    Spectrum GetReference(bool darkCorrected) const;
    Spectrum GetDark() const { return m_dark; }
    std::shared_ptr<const Spectrum> GetDarkForReference() const { return m_darkForReference; }
    // The host's free text about the channel.
    const std::wstring& CustomInformation() const noexcept { return m_customInformation; }

private:
    // The given reference, dark-corrected on request.
    Spectrum GetReference(const Spectrum& reference, bool darkCorrected) const;
    // Under m_lock.
    Spectrum ReferenceForRatio(bool darkCorrected) const;

    Spectrum m_dark;
    std::shared_ptr<const Spectrum> m_darkForReference;
    // Guarded by m_lock: a ratio gives it a Y of its own in which to replace its zeros.
    mutable Spectrum m_reference;
    Spectrum m_sample;
    mutable std::mutex m_lock;
    // Empty until the first request succeeds.
    mutable std::optional<Spectrum> m_lastResult;
    mutable bool m_lastDarkCorrected = false;
    bool m_useDarkForReference = false;
    bool m_skipIntegrationTimeTest = false;
    std::wstring m_customInformation;
};

} // namespace Tavrin::Kyt::Common
