#pragma once

// Without TZ, glibc checks the time-zone file again on every conversion to
// local time, and every date cell of a packet takes one. Pointing TZ at the
// same file (":/etc/localtime") keeps the zone and reads it only once. Call
// first thing in main(), before Qt or anything else converts a date. A TZ the
// user has set is left alone.
void kzPinLocalTimeZone();
