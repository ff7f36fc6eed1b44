/*
 * Translates between the module's X and Y unit enumerations and the fxtype and fytype code bytes
 * in both directions, and picks the fexper byte from the spectrometer type. The raising readers
 * are built on the Known functions, so both ways of reading accept exactly the same codes. Writing
 * loses information where two units share a code: a Raman shift becomes XWAVEN and counts per
 * second become YARB.
 */
#include "conversion/codemaps.h"

#include "records/spcrecords.h"
#include "spectrometerdescription.h"
#include "usermessages.h"

namespace Tavrin::Kyt::QuilletSpc {

using namespace Common;

std::uint8_t XUnitToXType(XUnit unit) {
    // The switch has no default, so a value outside the listed enumerators leaves it and reaches
    // the raise below.
    switch (unit) {
    case XUnitPixel:
        return XDIODE;
    case XUnitMeters:
        return XMETERS;
    case XUnitNanometers:
        return XNMETR;
    case XUnitWavenumber:
    case XUnitRamanshift:
        return XWAVEN;
    }
    RaiseUserMessage(UserMessage::UnknownXUnit);
}

std::int8_t YUnitToYType(YUnit unit) {
    // Codes from 128 up wrap to negative, so YREFLEC, 129, is written as -127.
    const auto asSigned = [](std::uint8_t code) { return static_cast<std::int8_t>(code); };
    switch (unit) {
    case YUnitCounts:
        return asSigned(YCOUNT);
    case YUnitCountsPerSecond:
        return asSigned(YARB);
    case YUnitTransmittance:
        return asSigned(YTRANS);
    case YUnitReflectance:
        return asSigned(YREFLEC);
    case YUnitAbsorbance:
        return asSigned(YABSRB);
    case YUnitKubelkaMunk:
        return asSigned(YKMONK);
    case YUnitPercent:
        return asSigned(YPERCNT);
    }
    RaiseUserMessage(UserMessage::UnknownYUnit);
}

// Only the four codes that XUnitToXType writes are accepted; XRAMANS, XMASS and XPPM give nothing.
std::optional<XUnit> KnownXUnit(std::uint8_t xtype) noexcept {
    switch (xtype) {
    case XWAVEN:
        return XUnitWavenumber;
    case XNMETR:
        return XUnitNanometers;
    case XDIODE:
        return XUnitPixel;
    case XMETERS:
        return XUnitMeters;
    default:
        return std::nullopt;
    }
}

std::optional<YUnit> KnownYUnit(std::uint8_t ytype) noexcept {
    switch (ytype) {
    case YARB:
        return YUnitCountsPerSecond;
    case YABSRB:
        return YUnitAbsorbance;
    case YKMONK:
        return YUnitKubelkaMunk;
    case YCOUNT:
        return YUnitCounts;
    case YPERCNT:
        return YUnitPercent;
    case YTRANS:
        return YUnitTransmittance;
    case YREFLEC:
        return YUnitReflectance;
    default:
        return std::nullopt;
    }
}

XUnit XTypeToXUnit(std::uint8_t xtype) {
    const auto unit = KnownXUnit(xtype);
    if (!unit) {
        RaiseUserMessage(UserMessage::UnknownXType);
    }
    return *unit;
}

YUnit YTypeToYUnit(std::uint8_t ytype) {
    const auto unit = KnownYUnit(ytype);
    if (!unit) {
        RaiseUserMessage(UserMessage::UnknownYType);
    }
    return *unit;
}

// A null description is tested first, so a spectrum without a spectrometer still gets SPCGEN.
std::uint8_t ExperimentType(const std::shared_ptr<const SpectrometerDescription>& description) noexcept {
    if (description == nullptr) {
        return SPCGEN;
    }
    switch (description->SpectrometerType) {
    case SpectrometerTypeModel01:
    case SpectrometerTypeModel02:
    case SpectrometerTypeModel03:
        return SPCNIR;
    default:
        return SPCGEN;
    }
}

} // namespace Tavrin::Kyt::QuilletSpc
