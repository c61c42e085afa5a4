#include "common/types/KzProcessSetup.h"
#include "server/KzServerApp.h"

int main(int argc, char **argv)
{
    kzPinLocalTimeZone();
    return KzServerApp::run(argc, argv);
}
