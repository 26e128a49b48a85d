// The geometry platform's constants. Compile-time values; no state.
#pragma once

// Multiplies an angle in degrees to give it in radians (pi / 180).
inline constexpr double ZURDegreeToRadian = 3.14159265358979323846 / 180.0;
