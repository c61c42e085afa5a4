#include "common/types/KzProcessSetup.h"

#include <cstdlib>
#include <ctime>

void kzPinLocalTimeZone()
{
    if (std::getenv("TZ"))
        return;
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}
