/*
 * Creates a default-constructed object of one of five common types from its type name and returns
 * it through its DynCreate base.
 */
#include "xmlserialization/objectfactory.h"

#include "acquisitionparametersbase.h"
#include "resamplingparameters.h"
#include "savespectrumparametersbase.h"
#include "spectrometerdescription.h"
#include "stringformatter.h"

#include <array>
#include <string_view>

namespace Tavrin::Kyt::Common {

namespace {

// Each T must derive from DynCreate and be default-constructible for this conversion to compile.
template <typename T> std::shared_ptr<DynCreate> Make() {
    return std::make_shared<T>();
}

struct Creator {
    std::wstring_view typeName;
    std::shared_ptr<DynCreate> (*create)();
};

constexpr std::array c_creators{
    Creator{L"StringFormatter", &Make<StringFormatter>},
    Creator{L"SaveSpectrumParametersBase", &Make<SaveSpectrumParametersBase>},
    Creator{L"AcquisitionParametersBase", &Make<AcquisitionParametersBase>},
    Creator{L"ResamplingParameters", &Make<ResamplingParameters>},
    Creator{L"SpectrometerDescription", &Make<SpectrometerDescription>},
};

} // namespace

// The name must match exactly, case included; an unknown name gives a null pointer rather than an
// exception.
std::shared_ptr<DynCreate> CreateCommonObject(const std::wstring& typeName) {
    for (const auto& creator : c_creators) {
        if (creator.typeName == typeName) {
            return creator.create();
        }
    }
    return nullptr;
}

} // namespace Tavrin::Kyt::Common
