#include "spectrumtext.h"

#include "acquisitionparametersbase.h"
#include "context.h"
#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"
#include "resamplingparameters.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"
#include "stringhelper.h"
#include "timestamptext.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <utility>

namespace Spctool {

using namespace Tavrin::Kyt::Common;
using Tavrin::CTavrinException;
using Tavrin::Platform::FromUtf8;
using Tavrin::Platform::ToUtf8;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

namespace {

constexpr std::array<const wchar_t*, 7> c_yUnitNames = {L"Counts",      L"CountsPerSecond", L"Transmittance",
                                                        L"Reflectance", L"Absorbance",      L"KubelkaMunk",
                                                        L"Percent"};

[[noreturn]] void RaiseBadInput(const std::string& reason) {
    CTavrinException(L"The input is not a spectrum: %1").WithArgs(FromUtf8(reason)).Throw();
}

OrderedJson Number(double value) {
    return std::isnan(value) ? OrderedJson(nullptr) : OrderedJson(value);
}

OrderedJson Text(const std::wstring& text) {
    return ToUtf8(text);
}

double NumberOf(const Json& json) {
    return json.is_null() ? std::numeric_limits<double>::quiet_NaN() : json.get<double>();
}

std::wstring TextOf(const Json& json) {
    return FromUtf8(json.get<std::string>());
}

std::vector<double> NumbersOf(const Json& json) {
    std::vector<double> values;
    values.reserve(json.size());
    for (const auto& value : json) {
        values.push_back(NumberOf(value));
    }
    return values;
}

OrderedJson Numbers(const std::vector<double>& values) {
    OrderedJson array = OrderedJson::array();
    for (const double value : values) {
        array.push_back(Number(value));
    }
    return array;
}

OrderedJson DescriptionToJson(const SpectrometerDescription& d) {
    return {{"spectrometerType", Text(ToString(d.SpectrometerType))},
            {"polychromatorSerial", Text(d.PolychromatorSerial)},
            {"detectorSerial", Text(d.DetectorSerial)},
            {"controllerSerial", Text(d.ControllerSerial)},
            {"controllerFirmwareVersion", Text(d.ControllerFirmwareVersion)},
            {"slitId", static_cast<std::int32_t>(d.SlitID)},
            {"pixelToCorrect", d.PixelToCorrect},
            {"adConverterBits", d.ADConverterBits},
            {"wavelengthMin", Number(d.SpectrometerWavelengthMin)},
            {"wavelengthMax", Number(d.SpectrometerWavelengthMax)},
            {"ramanLaserWavelength", Number(d.SpectrometerWavelengthRamanLaser)}};
}

std::shared_ptr<SpectrometerDescription> DescriptionFromJson(const Json& json) {
    auto d = std::make_shared<SpectrometerDescription>();
    const std::wstring typeName = TextOf(json.value("spectrometerType", Json("Unknown")));
    d->SpectrometerType = SpectrometerTypeFromString(typeName);
    if (ToString(d->SpectrometerType) != typeName) {
        RaiseBadInput("unknown spectrometer type \"" + ToUtf8(typeName) + "\"");
    }
    d->PolychromatorSerial = TextOf(json.value("polychromatorSerial", Json("")));
    d->DetectorSerial = TextOf(json.value("detectorSerial", Json("")));
    d->ControllerSerial = TextOf(json.value("controllerSerial", Json("")));
    d->ControllerFirmwareVersion = TextOf(json.value("controllerFirmwareVersion", Json("")));
    d->SlitID = static_cast<SlitId>(json.value("slitId", 0));
    d->PixelToCorrect = json.value("pixelToCorrect", std::vector<std::int32_t>{});
    d->ADConverterBits = json.value("adConverterBits", 16);
    d->SpectrometerWavelengthMin = NumberOf(json.value("wavelengthMin", Json(0.0)));
    d->SpectrometerWavelengthMax = NumberOf(json.value("wavelengthMax", Json(0.0)));
    d->SpectrometerWavelengthRamanLaser = NumberOf(json.value("ramanLaserWavelength", Json(0.0)));
    return d;
}

OrderedJson ResamplingToJson(const ResamplingParameters& r) {
    return {{"sourceCount", r.SourceCount},
            {"destinationCount", r.DestinationCount},
            {"xUnit", Text(ToString(r.XUnit))},
            {"wavelengthMin", Number(r.WavelengthMin)},
            {"wavelengthMax", Number(r.WavelengthMax)},
            {"fillFactorCompensation", r.FillFactorCompensation},
            {"decay", Number(r.Decay)},
            {"extendedCount", r.ExtendedCount}};
}

std::shared_ptr<ResamplingParameters> ResamplingFromJson(const Json& json) {
    const ResamplingParameters defaults;
    return std::make_shared<ResamplingParameters>(
        json.value("destinationCount", defaults.DestinationCount),
        XUnitFromString(TextOf(json.value("xUnit", Json("Pixel")))),
        NumberOf(json.value("wavelengthMin", Json(defaults.WavelengthMin))),
        NumberOf(json.value("wavelengthMax", Json(defaults.WavelengthMax))),
        json.value("fillFactorCompensation", defaults.FillFactorCompensation),
        NumberOf(json.value("decay", Json(defaults.Decay))),
        json.value("extendedCount", defaults.ExtendedCount), json.value("sourceCount", defaults.SourceCount));
}

Context ContextFromJson(const Json& json) {
    Context context(L"");
    context.User = TextOf(json.value("user", Json("")));
    if (json.contains("computer")) {
        context.Computer = TextOf(json.at("computer"));
    }
    context.Description = TextOf(json.value("description", Json("")));
    if (json.contains("timestamp")) {
        context.Timestamp = ParseTimestampText(TextOf(json.at("timestamp")));
    }
    return context;
}

Spectrum BuildSpectrum(const Json& json) {
    if (!json.is_object() || !json.contains("y")) {
        RaiseBadInput("a JSON object with \"y\" is expected");
    }
    const std::vector<double> y = NumbersOf(json.at("y"));
    const YUnit yUnit = YUnitFromName(TextOf(json.value("yUnit", Json("Counts"))));
    const Context context = ContextFromJson(json.value("context", Json::object()));
    const Json& descriptionJson = json.value("description", Json::object());
    if (descriptionJson.is_null()) {
        RaiseBadInput("a spectrum needs a description (\"description\" is null)");
    }
    const Json properties = json.value("properties", Json(nullptr));
    const Json acquisition = json.value("acquisition", Json(nullptr));
    Spectrum spectrum(yUnit, y, context, DescriptionFromJson(descriptionJson),
                      properties.is_null() ? nullptr
                                           : std::make_shared<SpectrometerProperties>(
                                                 NumbersOf(properties.value("p", Json::array())),
                                                 NumbersOf(properties.value("q", Json::array())),
                                                 NumberOf(properties.value("c1", Json(0.0))),
                                                 NumberOf(properties.value("c2", Json(0.0))),
                                                 NumberOf(properties.value("c3", Json(0.0)))),
                      acquisition.is_null() ? nullptr
                                            : std::make_shared<AcquisitionParametersBase>(
                                                  NumberOf(acquisition.value("integrationTime", Json(0.001))),
                                                  acquisition.value("average", 1)),
                      NumberOf(json.value("sensorTemperature", Json(nullptr))));
    const XUnit xUnit = XUnitFromString(TextOf(json.value("xUnit", Json("Pixel"))));
    const std::vector<double> x = json.contains("x") ? NumbersOf(json.at("x")) : spectrum.X();
    if (x.size() != y.size()) {
        RaiseBadInput("\"x\" and \"y\" differ in length");
    }
    spectrum = spectrum.WithX(xUnit, x);
    if (json.contains("resampling")) {
        spectrum = spectrum.WithResamplingParameters(ResamplingFromJson(json.at("resampling")));
    }
    std::vector<Operation> operations;
    for (const auto& name : json.value("operations", Json::array())) {
        operations.push_back(OperationFromString(TextOf(name)));
    }
    return spectrum.WithOperations(std::move(operations));
}

bool ParseNumber(std::string_view text, double& value) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return false;
    }
    text = text.substr(first, last - first + 1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace

std::wstring YUnitName(YUnit unit) {
    const auto index = static_cast<std::size_t>(unit);
    if (index >= c_yUnitNames.size()) {
        CTavrinException(L"Unknown y unit").Throw();
    }
    return c_yUnitNames[index];
}

YUnit YUnitFromName(std::wstring_view name) {
    for (std::size_t i = 0; i < c_yUnitNames.size(); ++i) {
        if (name == c_yUnitNames[i]) {
            return static_cast<YUnit>(i);
        }
    }
    CTavrinException(L"Unknown y unit '%1'").WithArgs(std::wstring(name)).Throw();
}

OrderedJson SpectrumToJson(const Spectrum& spectrum) {
    OrderedJson operations = OrderedJson::array();
    for (const Operation operation : spectrum.Operations()) {
        operations.push_back(Text(ToString(operation)));
    }
    const Context& context = spectrum.Context();
    const auto& description = spectrum.SpectrometerDescription();
    const auto& properties = spectrum.SpectrometerProperties();
    const auto& acquisition = spectrum.AcquisitionParameters();
    OrderedJson json;
    json["x"] = Numbers(spectrum.X());
    json["y"] = Numbers(spectrum.Y());
    json["xUnit"] = Text(ToString(spectrum.XUnit()));
    json["yUnit"] = Text(YUnitName(spectrum.YUnit()));
    json["operations"] = std::move(operations);
    json["sensorTemperature"] = Number(spectrum.SensorTemperature());
    json["context"] = {{"user", Text(context.User)},
                       {"computer", Text(context.Computer)},
                       {"description", Text(context.Description)},
                       {"timestamp", Text(FormatTimestampText(context.Timestamp))}};
    json["description"] = description ? DescriptionToJson(*description) : OrderedJson(nullptr);
    json["properties"] = properties ? OrderedJson{{"p", Numbers(properties->P)},
                                                  {"q", Numbers(properties->Q)},
                                                  {"c1", Number(properties->C1)},
                                                  {"c2", Number(properties->C2)},
                                                  {"c3", Number(properties->C3)}}
                                    : OrderedJson(nullptr);
    json["acquisition"] = acquisition ? OrderedJson{{"average", acquisition->Average},
                                                    {"integrationTime", Number(acquisition->IntegrationTime)}}
                                      : OrderedJson(nullptr);
    json["resampling"] = ResamplingToJson(spectrum.ResamplingParameters());
    return json;
}

std::string FormatSpectrumJson(const OrderedJson& json) {
    std::string text = "{";
    const char* separator = "\n";
    for (const auto& [key, value] : json.items()) {
        text += separator;
        text += "  " + OrderedJson(key).dump() + ": " + value.dump();
        separator = ",\n";
    }
    return text + "\n}\n";
}

Spectrum SpectrumFromJson(const Json& json) {
    try {
        return BuildSpectrum(json);
    } catch (const Json::exception& error) {
        RaiseBadInput(error.what());
    }
}

std::string NumberText(double value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

void WriteSpectrumCsv(std::ostream& out, const Spectrum& spectrum) {
    out << "x,y\n";
    for (std::size_t i = 0; i < spectrum.Y().size(); ++i) {
        out << NumberText(spectrum.X()[i]) << ',' << NumberText(spectrum.Y()[i]) << '\n';
    }
}

Spectrum SpectrumFromCsv(std::istream& in, XUnit xUnit, YUnit yUnit) {
    std::vector<double> x;
    std::vector<double> y;
    std::string line;
    bool firstLine = true;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        const auto comma = line.find(',');
        double xValue = 0.0;
        double yValue = 0.0;
        const bool parsed = comma != std::string::npos &&
                            ParseNumber(std::string_view(line).substr(0, comma), xValue) &&
                            ParseNumber(std::string_view(line).substr(comma + 1), yValue);
        const bool header = std::exchange(firstLine, false) && !parsed;
        if (header) {
            continue;
        }
        if (!parsed) {
            RaiseBadInput("line " + std::to_string(number) + " is not \"x,y\": " + line);
        }
        x.push_back(xValue);
        y.push_back(yValue);
    }
    Json json{{"y", y}, {"yUnit", ToUtf8(YUnitName(yUnit))}, {"xUnit", ToUtf8(ToString(xUnit))}};
    json["x"] = x;
    return SpectrumFromJson(json);
}

Spectrum ReadSpectrumFile(const std::filesystem::path& path, XUnit xUnit, YUnit yUnit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        CTavrinException(L"Cannot read the spectrum file %1.").WithArgs(FromUtf8(path.string())).Throw();
    }
    in >> std::ws;
    if (in.peek() == '{') {
        Json json;
        try {
            json = Json::parse(in);
        } catch (const Json::exception& error) {
            RaiseBadInput(error.what());
        }
        return SpectrumFromJson(json);
    }
    return SpectrumFromCsv(in, xUnit, yUnit);
}

} // namespace Spctool
