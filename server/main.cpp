/*
 * Pins the local time zone and sizes the heap before the server runs.
 */
#include "common/types/KzHeapSetup.h"
#include "common/types/KzProcessSetup.h"
#include "server/KzServerApp.h"

int main(int argc, char **argv)
{
    kzPinLocalTimeZone();
    kzTuneServerHeap();
    return KzServerApp::run(argc, argv);
}
