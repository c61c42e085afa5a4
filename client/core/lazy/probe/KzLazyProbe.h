#pragma once
// A small C library for the tests of the lazily loaded libraries: functions
// whose arguments fill the integer and floating-point registers, spill onto
// the stack, or vary in number, so that an entry that loses one shows it.
#ifdef __cplusplus
extern "C" {
#endif

long kz_probe_add(long a, long b);
// a1..a8 in integer registers and on the stack, d1..d9 in vector registers
// and on the stack: the sum weighted by position.
double kz_probe_many(long a1, double d1, long a2, double d2, long a3, double d3, long a4, double d4, long a5, double d5,
                     long a6, double d6, long a7, double d7, long a8, double d8, double d9);
// The sum of count doubles after it.
double kz_probe_sum(int count, ...);
// How many times the library was loaded into this process.
int kz_probe_loads(void);
// Declared, defined by no library: its entries name a library that does not exist.
long kz_probe_absent(long a);

#ifdef __cplusplus
}
#endif
