/*
 * Writes a spectrum and every object it holds to a binary stream and reads them back through the
 * Write and Read helpers of BinaryStream. Each nested object writes its own version number ahead
 * of its fields, and its reader rejects a version of zero or below or one newer than its type's
 * current version, so each piece can change its layout on its own. The spectrum writer and reader
 * must walk the pieces in the same order: arrays and units, operations, description, context,
 * acquisition parameters, spectrometer properties, resampling parameters, then sensor temperature.
 * The absorbance ceiling and the spectrum's timestamp are not stored apart but rebuilt on reading.
 */
#include "spectrumstream.h"

#include "binarystream.h"
#include "diagnostics/tavrinexception.h"

#include <span>

namespace Tavrin::Kyt::Common {

using namespace BinaryStream;

std::ostream& operator<<(std::ostream& out, const Spectrum& spectrum) {
    // All four pointed-to pieces are checked before the first byte goes out, so a spectrum lacking
    // one fails here rather than leaving a half-written record; the context goes through Context()
    // and is not checked here.
    CheckPointer(spectrum.m_x);
    CheckPointer(spectrum.m_y);
    CheckPointer(spectrum.m_spectrometerDescription);
    CheckPointer(spectrum.m_acquisitionParameters);
    CheckPointer(spectrum.m_spectrometerProperties);
    // The spectrum's own version: one read from an older stream is written as that version again. The
    // sensor temperature follows whatever the version; readers of version 1 stop before it.
    Write(out, spectrum.m_version);
    // x and y go out as two separate arrays, and the reader takes each at whatever length the
    // stream gives.
    WriteArray(out, std::span<const double>(*spectrum.m_x));
    WriteArray(out, std::span<const double>(*spectrum.m_y));
    Write(out, spectrum.m_xUnit);
    Write(out, spectrum.m_yUnit);
    WriteArray(out, std::span<const Operation>(spectrum.m_operations));
    // Each nested writer below emits its type's current version before its fields.
    out << *spectrum.m_spectrometerDescription;
    out << spectrum.Context();
    out << *spectrum.m_acquisitionParameters;
    out << *spectrum.m_spectrometerProperties;
    out << spectrum.m_resamplingParameters;
    Write(out, spectrum.m_sensorTemperature);
    return out;
}

std::istream& operator>>(std::istream& in, Spectrum& spectrum) {
    // The version is stored before it is checked, so a rejected stream still leaves it in the
    // spectrum; here and below, a read that throws leaves the spectrum partly replaced.
    spectrum.m_version = Read<std::int32_t>(in);
    CheckCondition(spectrum.m_version > 0 && spectrum.m_version <= Spectrum::m_currentVersion);
    // New vectors, so that no copy made before shares what is read.
    spectrum.m_x = std::make_shared<std::vector<double>>();
    spectrum.m_y = std::make_shared<std::vector<double>>();
    *spectrum.m_x = ReadArray<std::vector<double>>(in);
    *spectrum.m_y = ReadArray<std::vector<double>>(in);
    spectrum.m_xUnit = Read<XUnit>(in);
    spectrum.m_yUnit = Read<YUnit>(in);
    spectrum.m_operations = ReadArray<std::vector<Operation>>(in);

    // The new description is installed before it is filled, so the spectrum no longer points at
    // the one it held before, even if the read below throws.
    auto description = std::make_shared<SpectrometerDescription>();
    spectrum.m_spectrometerDescription = description;
    in >> *description;
    // Not in the stream: the ceiling follows from the description, as in a spectrum built from one.
    spectrum.m_maxAbsorbance = Spectrum::MaxAbsorbanceOf(description->ADConverterBits);

    // The context, by contrast, is filled first and installed only afterwards; the spectrum's
    // timestamp is a copy of the one it carries.
    auto context = std::make_shared<Context>();
    in >> *context;
    spectrum.m_timestamp = context->Timestamp;
    spectrum.m_context = std::move(context);

    // Whatever the two constructor arguments set, the read below replaces Average and
    // IntegrationTime.
    auto acquisitionParameters = std::make_shared<AcquisitionParametersBase>(0.001, 1);
    spectrum.m_acquisitionParameters = acquisitionParameters;
    in >> *acquisitionParameters;

    auto properties = std::make_shared<SpectrometerProperties>();
    spectrum.m_spectrometerProperties = properties;
    in >> *properties;

    in >> spectrum.m_resamplingParameters;
    // A version 1 stream ends before the temperature, so m_sensorTemperature keeps the value the
    // target already had.
    if (spectrum.m_version >= 2) {
        spectrum.m_sensorTemperature = Read<double>(in);
    }
    return in;
}

std::ostream& operator<<(std::ostream& out, const SpectrometerDescription& description) {
    // The current version and every field are written even for a description read from an older
    // stream, so it goes back out in the current layout, carrying the target's values in the
    // fields that stream lacked.
    Write(out, SpectrometerDescription::m_currentVersion);
    WriteString(out, description.PolychromatorSerial);
    WriteString(out, description.DetectorSerial);
    WriteString(out, description.ControllerSerial);
    Write(out, description.SlitID);
    WriteArray(out, std::span<const std::int32_t>(description.PixelToCorrect));
    Write(out, description.SpectrometerType);
    Write(out, description.ADConverterBits);
    Write(out, description.SpectrometerWavelengthMin);
    Write(out, description.SpectrometerWavelengthMax);
    Write(out, description.SpectrometerWavelengthRamanLaser);
    WriteString(out, description.ControllerFirmwareVersion);
    return out;
}

std::istream& operator>>(std::istream& in, SpectrometerDescription& description) {
    const auto version = Read<std::int32_t>(in);
    CheckCondition(version > 0 && version <= SpectrometerDescription::m_currentVersion);
    // Fields that an older version lacks keep the values of the target.
    description.PolychromatorSerial = ReadString(in);
    description.DetectorSerial = ReadString(in);
    description.ControllerSerial = ReadString(in);
    description.SlitID = Read<SlitId>(in);
    description.PixelToCorrect = ReadArray<std::vector<std::int32_t>>(in);
    description.SpectrometerType = Read<SpectrometerType>(in);
    // Each later version appends fields: 2 adds the converter bits, 3 the three wavelengths, 4 the
    // firmware string. A version 3 stream, for example, sets ADConverterBits and the wavelengths
    // and leaves ControllerFirmwareVersion untouched.
    if (version >= 2) {
        description.ADConverterBits = Read<std::int32_t>(in);
    }
    if (version >= 3) {
        description.SpectrometerWavelengthMin = Read<double>(in);
        description.SpectrometerWavelengthMax = Read<double>(in);
        description.SpectrometerWavelengthRamanLaser = Read<double>(in);
    }
    if (version >= 4) {
        description.ControllerFirmwareVersion = ReadString(in);
    }
    return in;
}

std::ostream& operator<<(std::ostream& out, const Context& context) {
    Write(out, Context::m_currentVersion);
    WriteString(out, context.User);
    WriteString(out, context.Computer);
    WriteString(out, context.Description);
    WriteFileTime(out, context.Timestamp);
    return out;
}

std::istream& operator>>(std::istream& in, Context& context) {
    // Context, acquisition parameters, spectrometer properties and resampling parameters each read
    // one fixed layout for every version they accept, so a new field in any of them needs a
    // version test like the description's.
    const auto version = Read<std::int32_t>(in);
    CheckCondition(version > 0 && version <= Context::m_currentVersion);
    context.User = ReadString(in);
    context.Computer = ReadString(in);
    context.Description = ReadString(in);
    context.Timestamp = ReadFileTime(in);
    return in;
}

std::ostream& operator<<(std::ostream& out, const AcquisitionParametersBase& parameters) {
    Write(out, AcquisitionParametersBase::m_currentVersion);
    Write(out, parameters.Average);
    Write(out, parameters.IntegrationTime);
    return out;
}

std::istream& operator>>(std::istream& in, AcquisitionParametersBase& parameters) {
    const auto version = Read<std::int32_t>(in);
    CheckCondition(version > 0 && version <= AcquisitionParametersBase::m_currentVersion);
    parameters.Average = Read<std::int32_t>(in);
    parameters.IntegrationTime = Read<double>(in);
    return in;
}

std::ostream& operator<<(std::ostream& out, const SpectrometerProperties& properties) {
    Write(out, SpectrometerProperties::m_currentVersion);
    WriteArray(out, std::span<const double>(properties.P));
    WriteArray(out, std::span<const double>(properties.Q));
    Write(out, properties.C1);
    Write(out, properties.C2);
    Write(out, properties.C3);
    return out;
}

std::istream& operator>>(std::istream& in, SpectrometerProperties& properties) {
    const auto version = Read<std::int32_t>(in);
    CheckCondition(version > 0 && version <= SpectrometerProperties::m_currentVersion);
    // P and Q take whatever lengths the stream gives; nothing here ties them to each other or to
    // the spectrum's pixel count.
    properties.P = ReadArray<std::vector<double>>(in);
    properties.Q = ReadArray<std::vector<double>>(in);
    properties.C1 = Read<double>(in);
    properties.C2 = Read<double>(in);
    properties.C3 = Read<double>(in);
    return in;
}

std::ostream& operator<<(std::ostream& out, const ResamplingParameters& parameters) {
    Write(out, ResamplingParameters::m_currentVersion);
    Write(out, parameters.SourceCount);
    Write(out, parameters.DestinationCount);
    Write(out, parameters.XUnit);
    Write(out, parameters.WavelengthMin);
    Write(out, parameters.WavelengthMax);
    // The flag goes through WriteBool and ReadBool rather than Write, the only field in this code
    // that does.
    WriteBool(out, parameters.FillFactorCompensation);
    Write(out, parameters.Decay);
    Write(out, parameters.ExtendedCount);
    return out;
}

std::istream& operator>>(std::istream& in, ResamplingParameters& parameters) {
    const auto version = Read<std::int32_t>(in);
    CheckCondition(version > 0 && version <= ResamplingParameters::m_currentVersion);
    parameters.SourceCount = Read<std::int32_t>(in);
    parameters.DestinationCount = Read<std::int32_t>(in);
    parameters.XUnit = Read<XUnit>(in);
    parameters.WavelengthMin = Read<double>(in);
    parameters.WavelengthMax = Read<double>(in);
    parameters.FillFactorCompensation = ReadBool(in);
    parameters.Decay = Read<double>(in);
    parameters.ExtendedCount = Read<std::int32_t>(in);
    return in;
}

} // namespace Tavrin::Kyt::Common
