/*
 * Hands out one shared, writable set of captions, empty until filled.
 */
#include "client/faces/KzSearchServices.h"

KzChartControllerCaptions &kzChartControllerCaptions()
{
    static KzChartControllerCaptions captions;
    return captions;
}
