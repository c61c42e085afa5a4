/*
 * Converts between double and the 10-byte extended format: a 64-bit significand with an explicit
 * leading one, low byte first, then 15 bits of exponent biased by 16383, with the sign on top.
 * Widening a finite number loses nothing; narrowing cuts the significand to 53 bits.
 */
#include "common/udp/KzExtended.h"

#include <cmath>
#include <cstring>
#include <limits>

KzExtendedBytes kzDoubleToExtended(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    const bool negative = bits >> 63;
    const int exponent = int((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);

    uint64_t significand = 0;
    int extExponent = 0;
    if (exponent == 0x7FF) { // infinity or NaN
        extExponent = 0x7FFF;
        significand = (uint64_t(1) << 63) | (fraction << 11);
    } else if (exponent == 0) {
        if (fraction != 0) { // subnormal double: normal in the wider format
            // The loop moves the leading one up to bit 52 and the exponent pays for it: 2^-1074
            // has fraction 1, so shift is 52 and the exponent 15309, which is -1074 + 16383.
            int shift = 0;
            while (!(fraction & (uint64_t(1) << 52))) {
                fraction <<= 1;
                ++shift;
            }
            extExponent = 1 - 1023 - shift + 16383;
            significand = fraction << 11;
        }
    } else {
        // 1.0 has exponent 1023, which becomes 16383 here, with a significand of 2^63.
        extExponent = exponent - 1023 + 16383;
        significand = (uint64_t(1) << 63) | (fraction << 11);
    }

    // A zero arrives with both parts still 0, so only its sign is stored.
    KzExtendedBytes out{};
    for (int i = 0; i < 8; ++i)
        out[size_t(i)] = uint8_t(significand >> (8 * i));
    const unsigned top = (negative ? 0x8000u : 0u) | unsigned(extExponent);
    out[8] = uint8_t(top & 0xFF);
    out[9] = uint8_t(top >> 8);
    return out;
}

double kzExtendedToDouble(const KzExtendedBytes &bytes)
{
    uint64_t significand = 0;
    for (int i = 0; i < 8; ++i)
        significand |= uint64_t(bytes[size_t(i)]) << (8 * i);
    const unsigned top = unsigned(bytes[8]) | (unsigned(bytes[9]) << 8);
    const bool negative = top & 0x8000;
    const int exponent = int(top & 0x7FFF);
    double value = 0;
    if (exponent == 0x7FFF) {
        // The shift drops the explicit leading one; any other bit set means NaN.
        value = (significand << 1) == 0 ? std::numeric_limits<double>::infinity()
                                        : std::numeric_limits<double>::quiet_NaN();
    } else if (significand != 0) {
        // Keep the top 53 bits with round-to-nearest before scaling.
        value = std::ldexp(double(significand >> 11) + ((significand >> 10) & 1 ? 1.0 : 0.0), exponent - 16383 - 52);
    }
    return negative ? -value : value;
}
