// Times of spectra as Python datetime objects, naive local time as the files hold it.
#pragma once

#include "platform/filetime.h"
#include "records/spcdate.h"

#include <pybind11/pybind11.h>

#include <optional>

namespace QuilletPython {

// None for the zero time, which stands for a file without one, and for a time without calendar form.
pybind11::object DateTimeOf(Tavrin::Platform::FILETIME time);

// None for a packed date of zeros or one that the calendar does not have.
pybind11::object DateTimeOf(const Tavrin::Kyt::QuilletSpc::SpcDate& date);

// A datetime (its time zone, if any, ignored) as a local file time; None gives nothing. Another type
// raises TypeError, a date outside what files hold ValueError.
std::optional<Tavrin::Platform::FILETIME> FileTimeOf(const pybind11::object& dateTime);

} // namespace QuilletPython
