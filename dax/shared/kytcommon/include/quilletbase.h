// The file-IO interface that the host calls on a file plug-in; the order of the operations is fixed.
#pragma once

#include "enumerations.h"
#include "inputvariables.h"
#include "savespectrumparametersbase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tavrin::Kyt::Common {

class Spectrum;
class MeasurementChannelResults;

class QuilletBase {
public:
    virtual ~QuilletBase() = default;

    // Saves the sample, reference and dark spectra of a channel; returns the path of the file written
    // (of the sample file when each role gets its own file).
    virtual std::wstring SaveResults(const MeasurementChannelResults& results, bool oneFile,
                                     const InputVariables* variables,
                                     const SaveSpectrumParametersBase* parameters, Common::XUnit xUnit,
                                     std::int32_t sampleProcessing, bool darkCorrectSample,
                                     bool darkCorrectReference) = 0;
    // Saves one spectrum; returns the full path of the file written. Null parameters mean the object's own.
    virtual std::wstring SaveSpectrum(const Spectrum& spectrum, const InputVariables* variables,
                                      const SaveSpectrumParametersBase* parameters,
                                      std::wstring customInformation) = 0;
    virtual std::shared_ptr<SaveSpectrumParametersBase> GetParameters() const = 0;
    virtual void SetParameters(std::shared_ptr<SaveSpectrumParametersBase> parameters) = 0;
    virtual Spectrum Load(std::wstring fileName) = 0;
    // Every spectrum of a file; the load stops early when *stop becomes true.
    virtual std::vector<Spectrum> LoadAll(std::wstring fileName, const bool* stop) = 0;

protected:
    QuilletBase() = default;
    QuilletBase(const QuilletBase&) = default;
    QuilletBase& operator=(const QuilletBase&) = default;
};

} // namespace Tavrin::Kyt::Common
