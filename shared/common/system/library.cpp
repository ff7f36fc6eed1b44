/*
 * Keeps one library handle, with a flag that says whether this object releases it.
 */
#include "system/library.h"

#include <utility>

namespace Tavrin {

CLibrary::CLibrary(const std::wstring& name, bool own, std::uint32_t loadOption) : m_own(own) {
    if (!name.empty()) {
        m_module = DynamicLibrary::Open(name, loadOption);
    }
}

CLibrary::CLibrary(CLibrary&& other) noexcept
    : m_module(std::exchange(other.m_module, ModuleHandle{})), m_own(std::exchange(other.m_own, false)) {}

CLibrary& CLibrary::operator=(CLibrary&& other) noexcept {
    if (this != &other) {
        // Moving the present library into old frees it, if owned, when old goes at the end of the
        // block, after this object has taken over other's.
        CLibrary old(std::move(*this));
        m_module = std::exchange(other.m_module, ModuleHandle{});
        m_own = std::exchange(other.m_own, false);
    }
    return *this;
}

CLibrary::~CLibrary() {
    if (m_own) {
        DynamicLibrary::Free(m_module);
    }
}

} // namespace Tavrin
