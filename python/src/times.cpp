/*
 * Converts file times and packed SPC dates to naive datetime.datetime objects, and datetimes back
 * to file times, importing datetime each time the class is needed. A zero time, or one with no
 * calendar form, becomes None. The way back goes through SYSTEMTIME fields, so only millisecond
 * precision survives.
 */
#include "times.h"

namespace QuilletPython {

namespace py = pybind11;
using Tavrin::Platform::FILETIME;
using Tavrin::Platform::SYSTEMTIME;

namespace {

constexpr int c_microsecondsPerMillisecond = 1000;

py::object DateTimeClass() {
    return py::module_::import("datetime").attr("datetime");
}

} // namespace

// The zero file time means the file holds none. Milliseconds are scaled to microseconds, so 250 ms
// gives 250000.
py::object DateTimeOf(FILETIME time) {
    SYSTEMTIME fields;
    if (Tavrin::Platform::ToUInt64(time) == 0 || !Tavrin::Platform::FileTimeToSystemTime(time, fields)) {
        return py::none();
    }
    return DateTimeClass()(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute,
                           fields.wSecond, fields.wMilliseconds * c_microsecondsPerMillisecond);
}

// An SpcDate equal to the default-built one means no date. Only year to minute are passed, so the
// seconds are zero. A ValueError from datetime, such as for month 13, gives None; any other Python
// error propagates.
py::object DateTimeOf(const Tavrin::Kyt::QuilletSpc::SpcDate& date) {
    if (date == Tavrin::Kyt::QuilletSpc::SpcDate{}) {
        return py::none();
    }
    try {
        return DateTimeClass()(date.year, date.month, date.day, date.hour, date.minute);
    } catch (const py::error_already_set& error) {
        if (!error.matches(PyExc_ValueError)) {
            throw;
        }
        return py::none();
    }
}

// Only the calendar and clock attributes are read, so tzinfo is ignored. Microseconds are
// truncated to milliseconds: 123999 gives 123.
std::optional<FILETIME> FileTimeOf(const py::object& dateTime) {
    if (dateTime.is_none()) {
        return std::nullopt;
    }
    if (!py::isinstance(dateTime, DateTimeClass())) {
        throw py::type_error("timestamp must be a datetime.datetime or None");
    }
    const auto field = [&dateTime](const char* name) { return dateTime.attr(name).cast<int>(); };
    SYSTEMTIME fields;
    fields.wYear = static_cast<std::uint16_t>(field("year"));
    fields.wMonth = static_cast<std::uint16_t>(field("month"));
    fields.wDay = static_cast<std::uint16_t>(field("day"));
    fields.wHour = static_cast<std::uint16_t>(field("hour"));
    fields.wMinute = static_cast<std::uint16_t>(field("minute"));
    fields.wSecond = static_cast<std::uint16_t>(field("second"));
    fields.wMilliseconds = static_cast<std::uint16_t>(field("microsecond") / c_microsecondsPerMillisecond);
    FILETIME time;
    if (!Tavrin::Platform::SystemTimeToFileTime(fields, time)) {
        throw py::value_error("timestamp is outside the years 1601 to 30827 that SPC files hold");
    }
    return time;
}

} // namespace QuilletPython
