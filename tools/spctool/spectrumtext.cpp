/*
 * Converts a Spectrum to and from spctool's JSON form, writes its CSV form, and reads a spectrum
 * file given as JSON or CSV. SpectrumToJson builds the members in a fixed order, and
 * FormatSpectrumJson prints one member per line. BuildSpectrum reads those members back through
 * the small readers in the unnamed namespace; each reader names the field it refuses and gives an
 * absent member its default. ReadSpectraFile refuses SPC files and skips a byte order mark and
 * blanks. It takes a leading '{' as JSON and anything else as CSV, and turns each InputError into
 * a UserError naming the file.
 */
#include "spectrumtext.h"

#include "acquisitionparametersbase.h"
#include "context.h"
#include "csvspectra.h"
#include "diagnostics/tavrinexception.h"
#include "fileaccess.h"
#include "inputerror.h"
#include "platform/unicode.h"
#include "resamplingparameters.h"
#include "spcfilekind.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"
#include "stringhelper.h"
#include "timestamptext.h"
#include "unitnames.h"
#include "usererror.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// YUnitName takes the name at the unit's underlying value, so the order here has to follow the
// values of YUnit from 0 to 6.
constexpr std::array<const wchar_t*, 7> c_yUnitNames = {L"Counts",      L"CountsPerSecond", L"Transmittance",
                                                        L"Reflectance", L"Absorbance",      L"KubelkaMunk",
                                                        L"Percent"};

// InputError carries no file name; ReadSpectraFile adds the path, and for CSV the line, when it
// catches the error.
[[noreturn]] void RaiseBadInput(const std::string& reason) {
    throw InputError(reason);
}

// JSON has no NaN, so a missing number is written as null, which NumberValue reads back as NaN.
OrderedJson Number(double value) {
    return std::isnan(value) ? OrderedJson(nullptr) : OrderedJson(value);
}

OrderedJson Text(const std::wstring& text) {
    return ToUtf8(text);
}

// The readers of the JSON form. Each names the field it reads ("description.slitId", "y[3]") in its
// refusal; an absent member or null takes the default, and null is NaN where a number is expected.

// The member, or null when it is absent or null.
const Json* MemberOf(const Json& object, const char* key) {
    // An explicit null is treated like an absent key, so both take the caller's default.
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// e.g. parent "description" and key "slitId" give "description.slitId"; an empty parent gives just
// "slitId".
std::string FieldName(const std::string& parent, const char* key) {
    return parent.empty() ? std::string(key) : parent + "." + key;
}

[[noreturn]] void RaiseBadField(const std::string& field, const std::string& expected) {
    RaiseBadInput("\"" + field + "\" must be " + expected);
}

// Integers in the JSON are accepted too and converted to double.
double NumberValue(const Json& value, const std::string& field) {
    if (value.is_null()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (!value.is_number()) {
        RaiseBadField(field, "a number or null");
    }
    return value.get<double>();
}

// This uses find rather than MemberOf, so an explicit null becomes NaN and only an absent key
// takes the fallback. For example, "wavelengthMin": null gives NaN, while a missing wavelengthMin
// gives the fallback.
double NumberAt(const Json& object, const char* key, double fallback, const std::string& parent) {
    const auto found = object.find(key);
    return found == object.end() ? fallback : NumberValue(*found, FieldName(parent, key));
}

std::int32_t IntegerValue(const Json& value, const std::string& field) {
    constexpr auto c_min = std::numeric_limits<std::int32_t>::min();
    constexpr auto c_max = std::numeric_limits<std::int32_t>::max();
    // The range is checked before any conversion. An unsigned value above 2147483647, a signed one
    // outside the int32 range, and a float such as 3.0 (not an integer to the parser) are all
    // refused.
    const bool fits = (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::uint64_t{c_max}) ||
                      (value.is_number_integer() && !value.is_number_unsigned() &&
                       value.get<std::int64_t>() >= c_min && value.get<std::int64_t>() <= c_max);
    if (!fits) {
        RaiseBadField(field, "a whole number from " + std::to_string(c_min) + " to " + std::to_string(c_max));
    }
    // get<int64_t> serves both branches, since an unsigned value that passed is at most INT32_MAX.
    // The cast therefore cannot lose anything.
    return static_cast<std::int32_t>(value.get<std::int64_t>());
}

// Unlike NumberAt, null here takes the fallback, since an integer has no NaN.
std::int32_t IntegerAt(const Json& object, const char* key, std::int32_t fallback,
                       const std::string& parent) {
    const Json* value = MemberOf(object, key);
    return value == nullptr ? fallback : IntegerValue(*value, FieldName(parent, key));
}

// Only a JSON boolean is taken; 0, 1 and "true" are refused.
bool BoolAt(const Json& object, const char* key, bool fallback, const std::string& parent) {
    const Json* value = MemberOf(object, key);
    if (value == nullptr) {
        return fallback;
    }
    if (!value->is_boolean()) {
        RaiseBadField(FieldName(parent, key), "true or false");
    }
    return value->get<bool>();
}

// Only a JSON string is taken, and it is converted from UTF-8 to the module's wide text.
std::wstring TextValue(const Json& value, const std::string& field) {
    if (!value.is_string()) {
        RaiseBadField(field, "text");
    }
    return FromUtf8(value.get<std::string>());
}

std::wstring TextAt(const Json& object, const char* key, const wchar_t* fallback, const std::string& parent) {
    const Json* value = MemberOf(object, key);
    return value == nullptr ? std::wstring(fallback) : TextValue(*value, FieldName(parent, key));
}

// Returns nullptr for an absent or null member, which NumbersAt and IntegersAt read as an empty
// list.
const Json* ArrayAt(const Json& object, const char* key, const std::string& parent) {
    const Json* value = MemberOf(object, key);
    if (value != nullptr && !value->is_array()) {
        RaiseBadField(FieldName(parent, key), "an array");
    }
    return value;
}

// Each element is checked on its own, so a refusal names its index, e.g. "properties.p[2]". A null
// element becomes NaN.
std::vector<double> NumbersAt(const Json& object, const char* key, const std::string& parent) {
    std::vector<double> values;
    if (const Json* array = ArrayAt(object, key, parent)) {
        values.reserve(array->size());
        for (std::size_t i = 0; i < array->size(); ++i) {
            values.push_back(
                NumberValue((*array)[i], FieldName(parent, key) + "[" + std::to_string(i) + "]"));
        }
    }
    return values;
}

std::vector<std::int32_t> IntegersAt(const Json& object, const char* key, const std::string& parent) {
    std::vector<std::int32_t> values;
    if (const Json* array = ArrayAt(object, key, parent)) {
        values.reserve(array->size());
        for (std::size_t i = 0; i < array->size(); ++i) {
            values.push_back(
                IntegerValue((*array)[i], FieldName(parent, key) + "[" + std::to_string(i) + "]"));
        }
    }
    return values;
}

// The member as an object; null when it is absent or null.
const Json* ObjectAt(const Json& object, const char* key) {
    const Json* value = MemberOf(object, key);
    if (value != nullptr && !value->is_object()) {
        RaiseBadField(key, "an object or null");
    }
    return value;
}

// A name of the module's own (unit, operation), refused in our words with the field that holds it.
template <typename Convert>
auto NamedValue(const std::wstring& name, const std::string& field, Convert convert)
    -> decltype(convert(name)) {
    // The converter's own exception is replaced by an InputError naming the field and the name.
    // That way it reaches the user through ReadSpectraFile like any other bad field.
    try {
        return convert(name);
    } catch (const CTavrinException&) {
        RaiseBadInput("\"" + field + "\" holds the unknown name \"" + ToUtf8(name) + "\"");
    }
}

// A unit by any name of the one set that the options take; an unknown name is refused listing the names.
template <typename Find>
auto UnitAt(const Json& object, const char* key, const wchar_t* fallback, const std::string& parent,
            Find find, const std::string& names) {
    // The fallback is also taken as a name and goes through find, like a name read from the JSON.
    const std::string name = ToUtf8(TextAt(object, key, fallback, parent));
    const auto unit = find(name);
    if (!unit) {
        RaiseBadInput("\"" + FieldName(parent, key) + "\" holds the unknown name \"" + name +
                      "\"; the names are: " + names);
    }
    return *unit;
}

// An absent X unit is taken as Pixel.
XUnit XUnitAt(const Json& object, const char* key, const std::string& parent) {
    return UnitAt(object, key, L"Pixel", parent, FindXUnit, XUnitNames());
}

OrderedJson Numbers(const std::vector<double>& values) {
    OrderedJson array = OrderedJson::array();
    for (const double value : values) {
        array.push_back(Number(value));
    }
    return array;
}

OrderedJson DescriptionToJson(const SpectrometerDescription& d) {
    // slitId is written as its integer value, which DescriptionFromJson reads back through
    // IntegerAt and casts to SlitId.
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
    const std::string at = "description";
    auto d = std::make_shared<SpectrometerDescription>();
    const std::wstring typeName = TextAt(json, "spectrometerType", L"Unknown", at);
    d->SpectrometerType = SpectrometerTypeFromString(typeName);
    // The name is checked by converting the parsed type back to text: any name that does not come
    // back unchanged from ToString is refused.
    if (ToString(d->SpectrometerType) != typeName) {
        RaiseBadInput("\"description.spectrometerType\" holds the unknown name \"" + ToUtf8(typeName) + "\"");
    }
    d->PolychromatorSerial = TextAt(json, "polychromatorSerial", L"", at);
    d->DetectorSerial = TextAt(json, "detectorSerial", L"", at);
    d->ControllerSerial = TextAt(json, "controllerSerial", L"", at);
    d->ControllerFirmwareVersion = TextAt(json, "controllerFirmwareVersion", L"", at);
    // Any integer in the int32 range is cast to SlitId without further check.
    d->SlitID = static_cast<SlitId>(IntegerAt(json, "slitId", 0, at));
    d->PixelToCorrect = IntegersAt(json, "pixelToCorrect", at);
    // An absent bit count is taken as 16.
    d->ADConverterBits = IntegerAt(json, "adConverterBits", 16, at);
    d->SpectrometerWavelengthMin = NumberAt(json, "wavelengthMin", 0.0, at);
    d->SpectrometerWavelengthMax = NumberAt(json, "wavelengthMax", 0.0, at);
    d->SpectrometerWavelengthRamanLaser = NumberAt(json, "ramanLaserWavelength", 0.0, at);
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

// Each absent member takes the value of a default-constructed ResamplingParameters. The
// constructor takes sourceCount last, although the JSON writes it first.
std::shared_ptr<ResamplingParameters> ResamplingFromJson(const Json& json) {
    const std::string at = "resampling";
    const ResamplingParameters defaults;
    return std::make_shared<ResamplingParameters>(
        IntegerAt(json, "destinationCount", defaults.DestinationCount, at), XUnitAt(json, "xUnit", at),
        NumberAt(json, "wavelengthMin", defaults.WavelengthMin, at),
        NumberAt(json, "wavelengthMax", defaults.WavelengthMax, at),
        BoolAt(json, "fillFactorCompensation", defaults.FillFactorCompensation, at),
        NumberAt(json, "decay", defaults.Decay, at),
        IntegerAt(json, "extendedCount", defaults.ExtendedCount, at),
        IntegerAt(json, "sourceCount", defaults.SourceCount, at));
}

Context ContextFromJson(const Json* json) {
    const std::string at = "context";
    // Computer and timestamp keep what the constructor gave unless the member is present and not
    // null. User and description become empty text when absent.
    Context context(L"");
    if (json == nullptr) {
        return context;
    }
    context.User = TextAt(*json, "user", L"", at);
    if (MemberOf(*json, "computer") != nullptr) {
        context.Computer = TextAt(*json, "computer", L"", at);
    }
    context.Description = TextAt(*json, "description", L"", at);
    if (MemberOf(*json, "timestamp") != nullptr) {
        // The text is parsed by ParseTimestampText, the counterpart of the FormatTimestampText
        // that SpectrumToJson writes with.
        context.Timestamp = ParseTimestampText(TextAt(*json, "timestamp", L"", at));
    }
    return context;
}

Spectrum BuildSpectrum(const Json& json) {
    // "y" alone is required; every other member may be absent and take a default.
    if (!json.is_object() || MemberOf(json, "y") == nullptr) {
        RaiseBadInput("a JSON object with \"y\" is expected");
    }
    const std::vector<double> y = NumbersAt(json, "y", "");
    const YUnit yUnit = UnitAt(json, "yUnit", L"Counts", "", FindYUnit, YUnitNames());
    const Context context = ContextFromJson(ObjectAt(json, "context"));
    // An absent description is the unknown instrument; a spectrum cannot be without one.
    if (json.contains("description") && MemberOf(json, "description") == nullptr) {
        RaiseBadInput("a spectrum needs a description (\"description\" is null)");
    }
    const Json* descriptionJson = ObjectAt(json, "description");
    // An absent description reads as an empty object, so every field takes its default, with
    // spectrometer type "Unknown".
    const auto description =
        DescriptionFromJson(descriptionJson != nullptr ? *descriptionJson : Json::object());
    const Json* properties = ObjectAt(json, "properties");
    const Json* acquisition = ObjectAt(json, "acquisition");
    // Absent properties or acquisition stay null pointers. Given acquisition members default to an
    // integration time of 0.001 and an average of 1.
    Spectrum spectrum(
        yUnit, y, context, description,
        properties == nullptr
            ? nullptr
            : std::make_shared<SpectrometerProperties>(NumbersAt(*properties, "p", "properties"),
                                                       NumbersAt(*properties, "q", "properties"),
                                                       NumberAt(*properties, "c1", 0.0, "properties"),
                                                       NumberAt(*properties, "c2", 0.0, "properties"),
                                                       NumberAt(*properties, "c3", 0.0, "properties")),
        acquisition == nullptr ? nullptr
                               : std::make_shared<AcquisitionParametersBase>(
                                     NumberAt(*acquisition, "integrationTime", 0.001, "acquisition"),
                                     IntegerAt(*acquisition, "average", 1, "acquisition")),
        NumberAt(json, "sensorTemperature", std::numeric_limits<double>::quiet_NaN(), ""));
    const XUnit xUnit = XUnitAt(json, "xUnit", "");
    // Without "x", the X that the constructor gave the spectrum is kept, but under the xUnit read
    // here (Pixel by default). Either way, its length must match y.
    const std::vector<double> x = MemberOf(json, "x") != nullptr ? NumbersAt(json, "x", "") : spectrum.X();
    if (x.size() != y.size()) {
        RaiseBadInput("\"x\" and \"y\" differ in length");
    }
    // WithX returns a new spectrum, so the result is assigned back; the same holds for the
    // resampling and operations steps below.
    spectrum = spectrum.WithX(xUnit, x);
    if (const Json* resampling = ObjectAt(json, "resampling")) {
        spectrum = spectrum.WithResamplingParameters(ResamplingFromJson(*resampling));
    }
    std::vector<Operation> operations;
    if (const Json* names = ArrayAt(json, "operations", "")) {
        for (std::size_t i = 0; i < names->size(); ++i) {
            // Each element must be text naming an operation, e.g. a number at index 1 is refused
            // as "operations[1]".
            const std::string field = "operations[" + std::to_string(i) + "]";
            operations.push_back(
                NamedValue(TextValue((*names)[i], field), field,
                           [](const std::wstring& name) { return OperationFromString(name); }));
        }
    }
    return spectrum.WithOperations(std::move(operations));
}

// Skips a UTF-8 byte order mark at the start of the input; anything else stays to be read.
void SkipByteOrderMark(std::istream& in) {
    constexpr std::string_view c_byteOrderMark = "\xEF\xBB\xBF";
    // Three bytes are read. When they are not the mark, or the input is shorter than three bytes,
    // the failure flags are cleared and the stream seeks back. A file of one or two bytes is
    // therefore still read from its start.
    const auto start = in.tellg();
    std::array<char, 3> bytes{};
    in.read(bytes.data(), bytes.size());
    if (in.gcount() == 3 && std::string_view(bytes.data(), bytes.size()) == c_byteOrderMark) {
        return;
    }
    in.clear();
    in.seekg(start);
}

} // namespace

// Throws CTavrinException for a value past the table rather than reading beyond it.
std::wstring YUnitName(YUnit unit) {
    const auto index = static_cast<std::size_t>(unit);
    if (index >= c_yUnitNames.size()) {
        CTavrinException(L"Unknown y unit").Throw();
    }
    return c_yUnitNames[index];
}

// ordered_json keeps insertion order, so the members are printed by FormatSpectrumJson in the
// order they are set here, x first.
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
    // A spectrum without a description is written with null here, and BuildSpectrum refuses a null
    // description when reading it back.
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
    // Resampling is always written, since ResamplingParameters is returned by value, not through a
    // pointer.
    json["resampling"] = ResamplingToJson(spectrum.ResamplingParameters());
    return json;
}

// Each top-level member goes on its own line, with its value dumped on one line. For example,
// {"x":[1],"y":[2]} becomes "{", then "  \"x\": [1],", then "  \"y\": [2]", then "}". The text
// ends in a newline.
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
    return BuildSpectrum(json);
}

std::string NumberText(double value) {
    std::array<char, 32> text{};
    // to_chars with no format gives the shortest text that reads back to the same double, which
    // fits in 32 characters.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// Rows follow the Y values, and X is indexed alongside, so X is expected to be at least as long as
// Y.
void WriteSpectrumCsv(std::ostream& out, const Spectrum& spectrum) {
    out << "x,y\n";
    for (std::size_t i = 0; i < spectrum.Y().size(); ++i) {
        out << NumberText(spectrum.X()[i]) << ',' << NumberText(spectrum.Y()[i]) << '\n';
    }
}

std::vector<Spectrum> ReadSpectraFile(const std::filesystem::path& path, const CsvUnits& units) {
    RequireReadable(path.string());
    // Every SPC kind is refused here, including damaged or foreign ones, so an SPC file is never
    // misread as CSV.
    if (SpcFileKindOf(path.string()).kind != SpcKind::NotSpc) {
        throw UserError(
            path.string() +
            ": is an SPC file; this input takes a spectrum as JSON or CSV (spctool load-all --csv "
            "writes one, spctool convert --to spc reads other SPC variants)");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        CTavrinException(L"Cannot read the spectrum file %1.").WithArgs(FromUtf8(path.string())).Throw();
    }
    SkipByteOrderMark(in);
    in >> std::ws;
    std::vector<Spectrum> spectra;
    try {
        if (in.peek() == '{') {
            Json json;
            try {
                json = Json::parse(in);
            } catch (const Json::parse_error& error) {
                // The parser starts after the mark and blanks, so the byte it reports counts from
                // there, as the message says.
                RaiseBadInput("the JSON is not well-formed at byte " + std::to_string(error.byte) +
                              " (after the byte order mark and leading blanks)");
            }
            spectra.push_back(SpectrumFromJson(json));
        } else {
            spectra = SpectraFromCsv(in, units);
        }
    } catch (const InputError& error) {
        // A nonzero line gives the "file:line: reason" form. An error without a line says the file
        // is not a spectrum.
        if (error.Line() != 0) {
            throw UserError(path.string() + ":" + std::to_string(error.Line()) + ": " + error.Reason());
        }
        throw UserError(path.string() + ": is not a spectrum: " + error.Reason());
    }
    // A spectrum with no Y values is refused, whichever form it came from.
    if (std::any_of(spectra.begin(), spectra.end(), [](const Spectrum& s) { return s.Y().empty(); })) {
        throw UserError(path.string() + ": holds a spectrum without points; an SPC file needs at least one");
    }
    return spectra;
}

Spectrum ReadSpectrumFile(const std::filesystem::path& path, const CsvUnits& units) {
    std::vector<Spectrum> spectra = ReadSpectraFile(path, units);
    // The count in the message covers both forms, e.g. a CSV with three Y columns gives "holds 3
    // spectra".
    if (spectra.size() != 1) {
        throw UserError(path.string() + ": holds " + std::to_string(spectra.size()) +
                        " spectra (Y columns or blocks); this input takes one");
    }
    return std::move(spectra.front());
}

} // namespace Spctool
