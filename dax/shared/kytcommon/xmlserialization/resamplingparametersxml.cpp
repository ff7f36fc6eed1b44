/*
 * Maps the eight resampling parameters to named items.
 */
#include "resamplingparameters.h"
#include "xmlserialization/archive.h"

namespace Tavrin::Kyt::Common {

namespace {

// One template serves both directions: for writing, Parameters is deduced as const, so the item
// lists of writing and reading are identical and a field added here is written and read alike.
template <typename Stream, typename Parameters> void Serialize(Stream& stream, Parameters& parameters) {
    Archive(stream)
        .Add(L"SourceCount", parameters.SourceCount)
        .Add(L"DestinationCount", parameters.DestinationCount)
        .Add(L"XUnit", parameters.XUnit)
        .Add(L"WavelengthMin", parameters.WavelengthMin)
        .Add(L"WavelengthMax", parameters.WavelengthMax)
        .Add(L"FillFactorCompensation", parameters.FillFactorCompensation)
        .Add(L"Decay", parameters.Decay)
        .Add(L"ExtendedCount", parameters.ExtendedCount)
        .Serialize();
}

} // namespace

void ResamplingParameters::WriteXml(XmlWriter& writer) const {
    Serialize(writer, *this);
}

void ResamplingParameters::ReadXml(XmlReader& reader) {
    Serialize(reader, *this);
}

} // namespace Tavrin::Kyt::Common
