// Read-only numpy views of values that C++ holds: nothing is copied, and the array's base owns what keeps
// the values alive, so that the view outlives every Python object it came from.
#pragma once

#include <pybind11/numpy.h>

#include <memory>
#include <span>

namespace QuilletPython {

// A one-dimensional float64 array over values; owner keeps them alive for as long as the array lives.
pybind11::array ReadOnlyView(std::span<const double> values, std::shared_ptr<const void> owner);

} // namespace QuilletPython
