/*
 * Wraps C++ values in a numpy array without copying, with a capsule holding their owner as base
 * and the writeable flag cleared.
 */
#include "arrays.h"

#include <utility>

namespace QuilletPython {

namespace py = pybind11;

py::array ReadOnlyView(std::span<const double> values, std::shared_ptr<const void> owner) {
    using Owner = std::shared_ptr<const void>;
    auto held = std::make_unique<Owner>(std::move(owner));
    const py::capsule base(held.get(), [](void* pointer) { delete static_cast<Owner*>(pointer); });
    // Released only once the capsule exists, so only its destructor deletes the owner.
    held.release();
    py::array_t<double> array({values.size()}, {sizeof(double)}, values.data(), base);
    py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return array;
}

} // namespace QuilletPython
