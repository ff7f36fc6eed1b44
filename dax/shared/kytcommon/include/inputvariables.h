// The host's input variables, from which the name formatters take their values at save time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <variant>

namespace Tavrin::Kyt::Common {

class InputVariable {
public:
    virtual ~InputVariable() = default;
    // Copies the first buffer.size() bytes of the raw value; bytes the value does not have stay zero.
    virtual void CopyRawValue(std::span<std::byte> buffer) const = 0;
    virtual std::wstring ToString() const = 0;
};

class InputVariables {
public:
    virtual ~InputVariables() = default;
    // The variable of that name, or null when the host has none.
    virtual std::shared_ptr<const InputVariable> GetVariable(const std::wstring& name) const = 0;
};

// Input variables held in a map: what a host without its own variable store, and spctool, hand over.
class InputVariableMap final : public InputVariables {
public:
    using Value = std::variant<std::int32_t, std::uint8_t, std::wstring>;

    InputVariableMap() = default;
    InputVariableMap(std::initializer_list<std::pair<const std::wstring, Value>> values);

    void Set(const std::wstring& name, Value value);
    std::shared_ptr<const InputVariable> GetVariable(const std::wstring& name) const override;

private:
    std::map<std::wstring, std::shared_ptr<const InputVariable>> m_variables;
};

} // namespace Tavrin::Kyt::Common
