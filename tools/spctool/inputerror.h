// Spectra given as text (JSON or CSV) that hold no spectrum: what is wrong and, in CSV, on which line, so
// that a command can name its input file as compilers name a place (FILE:LINE: reason).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Spctool {

class InputError : public std::runtime_error {
public:
    // line from 1; 0 where the fault has no line (JSON, or the input as a whole).
    explicit InputError(std::string reason, std::size_t line = 0)
        : std::runtime_error("The input is not a spectrum: " +
                             (line == 0 ? std::string() : "line " + std::to_string(line) + " ") + reason),
          m_reason(std::move(reason)), m_line(line) {}

    const std::string& Reason() const noexcept { return m_reason; }
    std::size_t Line() const noexcept { return m_line; }

private:
    std::string m_reason;
    std::size_t m_line;
};

} // namespace Spctool
