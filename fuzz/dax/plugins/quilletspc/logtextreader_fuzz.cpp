// Arbitrary bytes read as a log text by every reader: each gives its result, its absent result, or raises
// CTavrinException (an unknown unit or operation) or LogTextNumberError (a number it cannot read).
#include "conversion/logtextreader.h"
#include "diagnostics/tavrinexception.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

template <typename Reader> void Read(Reader reader, std::string_view text) {
    try {
        reader(text);
    } catch (const Tavrin::CTavrinException&) {
    } catch (const Tavrin::Kyt::QuilletSpc::LogTextNumberError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Tavrin::Kyt::QuilletSpc;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Read(IntegrationTimeFromLogText, text);
    Read(AverageFromLogText, text);
    Read(PropertiesFromLogText, text);
    Read(DescriptionFromLogText, text);
    Read(ContextFromLogText, text);
    Read(ResamplingFromLogText, text);
    Read(OperationsFromLogText, text);
    Read(SensorTemperatureFromLogText, text);
    Read(TimestampFromLogText, text);
    FindStringKytQor(text, "Accumulations:");
    return 0;
}
