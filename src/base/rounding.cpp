/*
 * Rounding helpers; ties go to even through nearbyint under the default floating-point rounding
 * mode.
 */
#include "base/rounding.h"

#include <cmath>

namespace velmora {

int round_half_even(double value) { return static_cast<int>(std::nearbyint(value)); }

int floor_div(int a, int b) {
    int q = a / b;
    // For -7 and 2, division truncates to -3, so q drops to -4.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

double round_to(double value, int decimals) {
    const double f = std::pow(10.0, decimals);
    return std::nearbyint(value * f) / f;
}

}  // namespace velmora
