#include "server/KzServerApp.h"

int main(int argc, char **argv)
{
    return KzServerApp::run(argc, argv);
}
