#include "spectraoutput.h"

#include "anyspctext.h"
#include "spectrumtext.h"
#include "timestamptext.h"

#include "platform/unicode.h"
#include "stringhelper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Spctool {

namespace {

using Tavrin::Kyt::Common::Spectrum;
using Tavrin::Platform::ToUtf8;

void WriteJson(std::ostream& out, const std::vector<Spectrum>& spectra) {
    out << "[\n";
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        std::string text = FormatSpectrumJson(SpectrumToJson(spectra[i]));
        text.pop_back();
        out << text << (i + 1 < spectra.size() ? ",\n" : "\n");
    }
    out << "]\n";
}

bool ShareX(const std::vector<Spectrum>& spectra) {
    return std::all_of(spectra.begin(), spectra.end(), [&first = spectra.front()](const Spectrum& s) {
        return &s.X() == &first.X() || s.X() == first.X();
    });
}

// One X column and a Y column per sub-file when all share their X values; else an x,y block per sub-file,
// the blocks separated by a blank line.
void WriteCsv(std::ostream& out, const std::vector<Spectrum>& spectra) {
    if (spectra.empty()) {
        return;
    }
    if (!ShareX(spectra)) {
        for (std::size_t i = 0; i < spectra.size(); ++i) {
            out << (i == 0 ? "" : "\n");
            WriteSpectrumCsv(out, spectra[i]);
        }
        return;
    }
    std::string line = "x";
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        line += ",y" + std::to_string(i);
    }
    out << line << '\n';
    const std::vector<double>& x = spectra.front().X();
    for (std::size_t k = 0; k < x.size(); ++k) {
        line = NumberText(x[k]);
        for (const Spectrum& spectrum : spectra) {
            line += ',' + NumberText(spectrum.Y()[k]);
        }
        out << line << '\n';
    }
}

std::string Short(double value) {
    if (std::isnan(value)) {
        return "none";
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", value);
    return text;
}

// The smallest and the largest of the values that are numbers; NaN for both when none is. Of zeros of
// both signs, the first in the values is the one given, as a plain pass from the front would give it.
std::pair<double, double> Extremes(const std::vector<double>& values) {
    const auto first = std::find_if(values.begin(), values.end(), [](double v) { return !std::isnan(v); });
    if (first == values.end()) {
        return {NAN, NAN};
    }
    // Lanes that do not wait for one another, so that the loop keeps pace with memory; a NaN compares
    // false and is passed over, without a branch.
    constexpr std::size_t c_lanes = 8;
    std::array<double, c_lanes> smallest;
    std::array<double, c_lanes> largest;
    smallest.fill(*first);
    largest.fill(*first);
    const std::span<const double> rest(first, values.end());
    const std::size_t whole = rest.size() - rest.size() % c_lanes;
    for (std::size_t i = 0; i < whole; i += c_lanes) {
        for (std::size_t lane = 0; lane < c_lanes; ++lane) {
            const double value = rest[i + lane];
            smallest[lane] = value < smallest[lane] ? value : smallest[lane];
            largest[lane] = value > largest[lane] ? value : largest[lane];
        }
    }
    for (std::size_t i = whole; i < rest.size(); ++i) {
        smallest[0] = rest[i] < smallest[0] ? rest[i] : smallest[0];
        largest[0] = rest[i] > largest[0] ? rest[i] : largest[0];
    }
    double low = *std::min_element(smallest.begin(), smallest.end());
    double high = *std::max_element(largest.begin(), largest.end());
    const auto firstZero = [&rest] { return *std::find(rest.begin(), rest.end(), 0.0); };
    if (low == 0.0) {
        low = firstZero();
    }
    if (high == 0.0) {
        high = firstZero();
    }
    return {low, high};
}

// index, points, first and last X, smallest and largest Y, time stamp, temperature; then the total.
void WriteSummary(std::ostream& out, const std::vector<Spectrum>& spectra) {
    std::size_t points = 0;
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        const Spectrum& s = spectra[i];
        const auto& x = s.X();
        const auto& y = s.Y();
        const auto [smallest, largest] = Extremes(y);
        points += y.size();
        const std::string xUnit = ToUtf8(ToString(s.XUnit()));
        const std::string yUnit = ToUtf8(YUnitName(s.YUnit()));
        out << i << ": " << y.size() << " points, X " << (x.empty() ? "none" : Short(x.front())) << " to "
            << (x.empty() ? "none" : Short(x.back())) << ' ' << xUnit << ", Y " << Short(smallest) << " to "
            << Short(largest) << ' ' << yUnit << ", " << ToUtf8(FormatTimestampText(s.Context().Timestamp))
            << ", "
            << (std::isnan(s.SensorTemperature()) ? "no temperature" : Short(s.SensorTemperature()) + " °C")
            << '\n';
    }
    out << "total: " << spectra.size() << " sub-files, " << points << " points\n";
}

} // namespace

void WriteSpectra(std::ostream& out, const ToolSpectra& spectra, SpectraForm form) {
    switch (form) {
    case SpectraForm::Json:
        if (spectra.any) {
            WriteAnySpcJson(out, *spectra.any);
        } else {
            WriteJson(out, spectra.spectra);
        }
        break;
    case SpectraForm::Csv:
        if (spectra.any) {
            WriteAnySpcCsv(out, *spectra.any);
        } else {
            WriteCsv(out, spectra.spectra);
        }
        break;
    case SpectraForm::Summary:
        if (spectra.any) {
            WriteAnySpcSummary(out, *spectra.any);
        } else {
            WriteSummary(out, spectra.spectra);
        }
        break;
    }
}

} // namespace Spctool
