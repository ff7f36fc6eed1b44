/*
 * Reads the host name with gethostname, converts it from UTF-8 and cuts it to
 * c_maxComputerNameLength wide characters.
 */
#include "platform/computername.h"

#include "diagnostics/tavrinexception.h"
#include "platform/systemerror.h"
#include "platform/unicode.h"

#include <array>
#include <cerrno>
#include <climits>
#include <unistd.h>

namespace Tavrin::Platform {

std::wstring GetComputerName() {
    // One byte more than the longest host name, for the terminator.
    std::array<char, HOST_NAME_MAX + 1> buffer{};
    if (gethostname(buffer.data(), buffer.size()) != 0) {
        RaiseErrno(errno, L"", TAVRIN_LOCATION());
    }
    // A name that filled the buffer may lack its terminator.
    buffer.back() = '\0';
    std::wstring name = FromUtf8(buffer.data());
    // Counts wide characters, not bytes: a 20-character name keeps its first 15.
    if (name.size() > c_maxComputerNameLength) {
        name.resize(c_maxComputerNameLength);
    }
    return name;
}

} // namespace Tavrin::Platform
