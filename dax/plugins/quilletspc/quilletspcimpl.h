// The SPC file-IO object: saves spectra into SPC files, appends to them and loads them back.
//
// Threads: GetParameters and SetParameters may be called from several threads at once on one object; the
// pointer to the parameters is guarded by a lock. Saves and loads keep no state in the object, so they
// may run on several threads too; a file that two of them share is coordinated by file locks. The
// parameter object itself is shared with the host and not guarded: changing its fields while another
// thread saves with it is the host's to avoid (set a new object instead).
#pragma once

#include "quilletbase.h"
#include "savespectrumparametersspc.h"

#include <memory>
#include <mutex>

namespace Tavrin::Kyt::QuilletSpc {

class QuilletSpcImpl : public Common::QuilletBase {
public:
    // The version word in front of the binary spectrum stream in the log block.
    static constexpr std::int32_t m_currentVersionBinaryLog = 1;

    QuilletSpcImpl();

    std::wstring SaveResults(const Common::MeasurementChannelResults& results, bool oneFile,
                             const Common::InputVariables* variables,
                             const Common::SaveSpectrumParametersBase* parameters, Common::XUnit xUnit,
                             std::int32_t sampleProcessing, bool darkCorrectSample,
                             bool darkCorrectReference) override;
    std::wstring SaveSpectrum(const Common::Spectrum& spectrum, const Common::InputVariables* variables,
                              const Common::SaveSpectrumParametersBase* parameters,
                              std::wstring customInformation) override;
    std::shared_ptr<Common::SaveSpectrumParametersBase> GetParameters() const override;
    // Takes the parameters when they are SPC save parameters; otherwise raises the null-pointer check
    // and keeps the previous ones.
    void SetParameters(std::shared_ptr<Common::SaveSpectrumParametersBase> parameters) override;
    Common::Spectrum Load(std::wstring fileName) override;
    std::vector<Common::Spectrum> LoadAll(std::wstring fileName, const bool* stop) override;

    // The parameters passed with a save, else the object's own, as SPC save parameters that a save may
    // use: parameters of another plug-in fail the null-pointer check "spcParams", and appending together
    // with the running index fails the condition check.
    std::shared_ptr<const SaveSpectrumParametersSpc>
    CheckParameters(const Common::SaveSpectrumParametersBase* parameters) const;

private:
    // The object's own parameters; every read of m_parameters goes through here.
    std::shared_ptr<SaveSpectrumParametersSpc> Parameters() const;

    mutable std::mutex m_parametersLock;
    // Guarded by m_parametersLock.
    std::shared_ptr<SaveSpectrumParametersSpc> m_parameters;
};

} // namespace Tavrin::Kyt::QuilletSpc
