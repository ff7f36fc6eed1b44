/*
 * Builds a spectrum's context from this computer's name and a time stamp. Each With method copies
 * the whole object into a new shared context and changes one field, so the original stays as it
 * was.
 */
#include "context.h"

#include "platform/computername.h"

namespace Tavrin::Kyt::Common {

// Delegates so that the computer name is set in one place; the time stamp is the local time at
// construction.
Context::Context(std::wstring description) : Context(Platform::GetLocalFileTime(), std::move(description)) {}

Context::Context(Platform::FILETIME timestamp, std::wstring description)
    : Computer(Platform::GetComputerName()), Description(std::move(description)), Timestamp(timestamp) {}

std::shared_ptr<Context> Context::WithComputer(std::wstring computer) const {
    auto result = std::make_shared<Context>(*this);
    result->Computer = std::move(computer);
    return result;
}

std::shared_ptr<Context> Context::WithTimestamp(Platform::FILETIME timestamp) const {
    auto result = std::make_shared<Context>(*this);
    result->Timestamp = timestamp;
    return result;
}

} // namespace Tavrin::Kyt::Common
