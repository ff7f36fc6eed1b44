/*
 * Converts a JSON value recursively into Python objects. Dicts keep the members' order, because
 * ordered_json iterates them in insertion order.
 */
#include "jsonobjects.h"

#include <string>

namespace QuilletPython {

namespace py = pybind11;

py::object ToPython(const nlohmann::ordered_json& value) {
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::object: {
        py::dict object;
        for (const auto& [key, member] : value.items()) {
            object[py::str(key)] = ToPython(member);
        }
        return object;
    }
    case nlohmann::ordered_json::value_t::array: {
        py::list array;
        for (const auto& element : value) {
            array.append(ToPython(element));
        }
        return array;
    }
    case nlohmann::ordered_json::value_t::string:
        return py::str(value.get_ref<const std::string&>());
    case nlohmann::ordered_json::value_t::boolean:
        return py::bool_(value.get<bool>());
    // Signed and unsigned integers are read separately, so a value above INT64_MAX, such as
    // 2^64-1, becomes an int without wrapping.
    case nlohmann::ordered_json::value_t::number_integer:
        return py::int_(value.get<std::int64_t>());
    case nlohmann::ordered_json::value_t::number_unsigned:
        return py::int_(value.get<std::uint64_t>());
    case nlohmann::ordered_json::value_t::number_float:
        return py::float_(value.get<double>());
    // Null and every other remaining type become None.
    default:
        return py::none();
    }
}

} // namespace QuilletPython
