// The maps between the spectrum's units and instrument type and the code bytes of the SPC main header.
#pragma once

#include "enumerations.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Tavrin::Kyt::Common {
class SpectrometerDescription;
}

namespace Tavrin::Kyt::QuilletSpc {

// X axis codes (fxtype), by their published names.
inline constexpr std::uint8_t XWAVEN = 1;
inline constexpr std::uint8_t XNMETR = 3;
inline constexpr std::uint8_t XMASS = 9;
inline constexpr std::uint8_t XPPM = 10;
inline constexpr std::uint8_t XRAMANS = 13;
inline constexpr std::uint8_t XDIODE = 16;
inline constexpr std::uint8_t XMETERS = 28;

// Y axis codes (fytype), by their published names.
inline constexpr std::uint8_t YARB = 0;
inline constexpr std::uint8_t YABSRB = 2;
inline constexpr std::uint8_t YKMONK = 3;
inline constexpr std::uint8_t YCOUNT = 4;
inline constexpr std::uint8_t YPERCNT = 11;
inline constexpr std::uint8_t YTRANS = 128;
inline constexpr std::uint8_t YREFLEC = 129;

// A Raman shift is written as a wavenumber, so it reads back as XUnitWavenumber. An unknown unit raises
// user message 42000.
std::uint8_t XUnitToXType(Common::XUnit unit);
// The fytype byte as a signed byte (YTRANS is -128). An unknown unit raises user message 42001.
std::int8_t YUnitToYType(Common::YUnit unit);
// An unknown code raises user message 42002.
Common::XUnit XTypeToXUnit(std::uint8_t xtype);
// An unknown code raises user message 42003.
Common::YUnit YTypeToYUnit(std::uint8_t ytype);
// The same maps without the failure: nothing for a code that the module's units do not have.
std::optional<Common::XUnit> KnownXUnit(std::uint8_t xtype) noexcept;
std::optional<Common::YUnit> KnownYUnit(std::uint8_t ytype) noexcept;

// fexper: SPCNIR for the models 1 to 3, SPCGEN for every other type and for no description.
std::uint8_t
ExperimentType(const std::shared_ptr<const Common::SpectrometerDescription>& description) noexcept;

} // namespace Tavrin::Kyt::QuilletSpc
