// Who measured a spectrum, where, what it is, and when (local time).
#pragma once

#include "platform/filetime.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tavrin::Kyt::Common {

class Context {
public:
    static constexpr std::int32_t m_currentVersion = 1;

    // Empty texts and a zero time stamp; the target of a reader.
    Context() = default;
    // For a new spectrum: this computer's name, no user, the current local time.
    explicit Context(std::wstring description);
    // This computer's name, no user, the given time stamp.
    Context(Platform::FILETIME timestamp, std::wstring description);

    std::shared_ptr<Context> WithComputer(std::wstring computer) const;
    std::shared_ptr<Context> WithTimestamp(Platform::FILETIME timestamp) const;

    std::wstring User;
    std::wstring Computer;
    std::wstring Description;
    Platform::FILETIME Timestamp; // local time
};

} // namespace Tavrin::Kyt::Common
