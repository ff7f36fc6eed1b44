/*
 * Constructor that moves the coefficient vectors P and Q into place and stores C1 to C3, the taps
 * of the fill-factor filter.
 */
#include "spectrometerproperties.h"

namespace Tavrin::Kyt::Common {

SpectrometerProperties::SpectrometerProperties(std::vector<double> p, std::vector<double> q, double c1,
                                               double c2, double c3)
    : P(std::move(p)), Q(std::move(q)), C1(c1), C2(c2), C3(c3) {}

} // namespace Tavrin::Kyt::Common
