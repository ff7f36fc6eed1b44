// The axis unit codes of SPC files by name, every code that files of other programs carry: X, Z and W
// axes share one table, Y has its own. Unlike the plug-in's code maps, an unknown code is no failure.
#pragma once

#include <cstdint>
#include <string>

namespace Tavrin::Kyt::QuilletSpc {

struct SpcAxisUnit {
    std::uint8_t code = 0;
    // An English name; "Other (code N)" for a code without one.
    std::string name;

    bool operator==(const SpcAxisUnit&) const = default;
};

// fxtype, fztype, fwtype and the Z unit of old files.
SpcAxisUnit SpcXzwUnit(std::uint8_t code);
// fytype.
SpcAxisUnit SpcYUnit(std::uint8_t code);

} // namespace Tavrin::Kyt::QuilletSpc
