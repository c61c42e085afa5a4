#pragma once

#include <array>
#include <cstdint>

// The 10-byte extended float of the record stream (little-endian: 64-bit
// significand with its explicit integer bit, then sign and 15-bit exponent,
// bias 16383), converted without relying on the platform's long double.
using KzExtendedBytes = std::array<uint8_t, 10>;

KzExtendedBytes kzDoubleToExtended(double value);
double kzExtendedToDouble(const KzExtendedBytes &bytes);
