#pragma once

namespace velmora {

// Rounds to the nearest integer, ties to the even neighbour (every measure and position).
int round_half_even(double value);
// Integer division rounding towards minus infinity.
int floor_div(int a, int b);
// Rounds to `decimals` places, ties to even.
double round_to(double value, int decimals);

}  // namespace velmora
