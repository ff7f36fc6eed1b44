// JSON values as the Python objects that json.loads would give: dicts, lists, str, int, float, bool, None.
#pragma once

#include <nlohmann/json.hpp>
#include <pybind11/pybind11.h>

namespace QuilletPython {

pybind11::object ToPython(const nlohmann::ordered_json& value);

} // namespace QuilletPython
