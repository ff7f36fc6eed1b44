/*
 * The base class always gives an empty message and false; the message class fills the buffer.
 */
#include "platform/mfc.h"

#include <algorithm>

namespace Tavrin::Platform {

bool CException::GetErrorMessage(wchar_t* buffer, unsigned maxChars) const {
    if (buffer != nullptr && maxChars > 0) {
        buffer[0] = L'\0';
    }
    return false;
}

bool CSimpleException::GetErrorMessage(wchar_t* buffer, unsigned maxChars) const {
    if (buffer == nullptr || maxChars == 0) {
        return false;
    }
    // One slot is kept for the terminator: with maxChars 4, "hello" becomes "hel".
    const auto count = std::min<std::size_t>(m_message.size(), maxChars - 1);
    std::copy_n(m_message.begin(), count, buffer);
    buffer[count] = L'\0';
    return count > 0;
}

} // namespace Tavrin::Platform
