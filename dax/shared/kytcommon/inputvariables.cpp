/*
 * Implements the map of named input variables. Each Set wraps the value in an immutable
 * MapVariable behind a shared pointer, and GetVariable hands that pointer out. MapVariable gives
 * its value as raw bytes or as text, by the type the variant holds.
 */
#include "inputvariables.h"

#include <algorithm>
#include <cstring>

namespace Tavrin::Kyt::Common {

namespace {

class MapVariable final : public InputVariable {
public:
    explicit MapVariable(InputVariableMap::Value value) : m_value(std::move(value)) {}

    void CopyRawValue(std::span<std::byte> buffer) const override {
        // Zero-filling first means a shorter value leaves the rest of the buffer zero; a 4-byte
        // integer in an 8-byte buffer leaves bytes 4 to 7 as 0.
        std::fill(buffer.begin(), buffer.end(), std::byte{0});
        std::visit(
            [&buffer](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::wstring>) {
                    // Copies wchar_t code units and truncates to the buffer, so a terminator
                    // exists only where zero fill remains.
                    std::memcpy(buffer.data(), value.data(),
                                std::min(buffer.size(), value.size() * sizeof(wchar_t)));
                } else {
                    std::memcpy(buffer.data(), &value, std::min(buffer.size(), sizeof(T)));
                }
            },
            m_value);
    }

    std::wstring ToString() const override {
        return std::visit(
            [](const auto& value) -> std::wstring {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::wstring>) {
                    return value;
                } else {
                    return std::to_wstring(value);
                }
            },
            m_value);
    }

private:
    InputVariableMap::Value m_value;
};

} // namespace

InputVariableMap::InputVariableMap(std::initializer_list<std::pair<const std::wstring, Value>> values) {
    for (const auto& [name, value] : values) {
        // Each pair goes through Set, so a name given twice keeps its last value.
        Set(name, value);
    }
}

void InputVariableMap::Set(const std::wstring& name, Value value) {
    // Replaces any earlier variable of that name; holders of the old pointer keep the old value.
    m_variables[name] = std::make_shared<const MapVariable>(std::move(value));
}

std::shared_ptr<const InputVariable> InputVariableMap::GetVariable(const std::wstring& name) const {
    const auto found = m_variables.find(name);
    // An unknown name gives null rather than an empty variable.
    return found != m_variables.end() ? found->second : nullptr;
}

} // namespace Tavrin::Kyt::Common
