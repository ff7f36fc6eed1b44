// The records that `spctool info` shows, as one JSON object for scripts.
#pragma once

#include "inforecords.h"

#include <nlohmann/json.hpp>

namespace Spctool {

// {"file", "size", "mainHeader": {each field by its name, texts as UTF-8, with "flagNames", "xUnit",
// "yUnit", "date"}, "subfiles": [{"offset", "points", each header field, "directory" or null}], "logBlock":
// null or {"offset", each header field, "binaryLogVersion" or null, "textOffset", "text"}}.
nlohmann::ordered_json InfoRecordsJson(const InfoRecords& records);

} // namespace Spctool
