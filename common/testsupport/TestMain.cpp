#include "common/types/KzProcessSetup.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

// Widget tests need a QApplication; non-widget tests do not mind one. The
// offscreen platform keeps every test runnable without a display.
int main(int argc, char **argv)
{
    kzPinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
