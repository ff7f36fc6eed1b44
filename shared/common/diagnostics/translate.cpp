// Turning whatever exception is in flight into a CTavrinException, and the memory kept for doing so
// when memory has run out.
#include "diagnostics/tavrinexception.h"

#include "platform/atl.h"
#include "platform/mfc.h"

#include <boost/system/system_error.hpp>

#include <memory>
#include <mutex>
#include <new>

namespace Tavrin {

namespace {

// Holds a block of EmergencyReserve::c_size bytes from construction until Release; freeing it on a
// std::bad_alloc gives that memory back to the heap for the allocations made while the failure is
// reported.
struct Reserve {
    std::mutex mutex;
    std::unique_ptr<char[]> block{new char[EmergencyReserve::c_size]};
};

// A function-local static, so the reserve is built on the first call, once even with several
// threads; g_reserveTaken makes that first call happen during static initialisation.
Reserve& TheReserve() {
    static Reserve reserve;
    return reserve;
}

// Taken when the library is loaded, not at the first failure.
[[maybe_unused]] const bool g_reserveTaken = EmergencyReserve::IsHeld();

CTavrinException OutOfMemory(const wchar_t* text) {
    return CTavrinException::FromCode(E_OUTOFMEMORY, text);
}

// Only valid while an exception is being handled, since the bare throw rethrows the one in flight;
// a type not caught below leaves this function unchanged, as nothing catches everything.
CTavrinException Translate() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        // The reserve is released before the exception is built, so the allocations for the
        // message have room.
        EmergencyReserve::Release();
        return OutOfMemory(L"Out of memory - bad_alloc(STD)");
    } catch (Platform::CMemoryException* error) {
        // MFC exceptions are thrown by pointer, and the handler frees them; the message is fixed,
        // so nothing of the object is needed.
        error->Delete();
        return OutOfMemory(L"Out of memory - CMemoryException(MFC)");
    } catch (const Platform::CAtlException& error) {
        if (error.m_hr == E_OUTOFMEMORY) {
            return OutOfMemory(L"Out of memory - AtlException");
        }
        return CTavrinException(error.m_hr, L"");
    } catch (const boost::system::system_error& error) {
        if (error.code().value() == 12) {
            return OutOfMemory(L"Out of memory - Boost");
        }
        return CTavrinException(error);
    } catch (const CTavrinException& error) {
        return error;
    } catch (long code) {
        // A thrown long is taken as an HRESULT status.
        return CTavrinException(static_cast<HRESULT>(code), L"");
    } catch (const Platform::_com_error& error) {
        return CTavrinException(error);
    } catch (const wchar_t* text) {
        return CTavrinException(text);
    } catch (int resourceNumber) {
        return CTavrinException(resourceNumber);
    } catch (const std::exception& error) {
        return CTavrinException(error);
    } catch (Platform::CException* error) {
        // Translated before Delete, since the translation reads the object that Delete frees.
        CTavrinException translated(*error);
        error->Delete();
        return translated;
    }
}

} // namespace

// A location is added only when the translated exception has none, so a CTavrinException raised
// elsewhere keeps the place where it was first raised.
CTavrinException TranslateCurrentException(std::string_view function, std::string_view file, int line) {
    CTavrinException result = Translate();
    if (!result.HasLocation()) {
        result.SetLocation(FormatLocation(function, file, line));
    }
    return result;
}

namespace EmergencyReserve {

bool IsHeld() noexcept {
    auto& reserve = TheReserve();
    const std::lock_guard lock(reserve.mutex);
    return reserve.block != nullptr;
}

// Resetting an empty pointer does nothing, so a second Release is harmless.
void Release() noexcept {
    auto& reserve = TheReserve();
    const std::lock_guard lock(reserve.mutex);
    reserve.block.reset();
}

} // namespace EmergencyReserve

} // namespace Tavrin
