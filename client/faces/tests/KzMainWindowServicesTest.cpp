// Dialogs by class name through the main window: nothing opens without a main
// window to answer; with one, the class name and the preparation reach it.
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "client/faces/KzMainWindowServices.h"

TEST(MainWindowRunDialog, ReachesTheMainWindowOrOpensNothing)
{
    KzMainWindowServices::setRunDialog({});
    bool prepared = false;
    EXPECT_FALSE(KzMainWindowServices::RunDialog(QStringLiteral("TCheckProductStorageForm"),
                                                 [&](QWidget *) { prepared = true; }));
    EXPECT_FALSE(prepared);

    QString opened;
    KzMainWindowServices::setRunDialog([&](const QString &className, const KzMainWindowServices::DialogSetupFn &setup) {
        opened = className;
        if (setup)
            setup(nullptr);
    });
    EXPECT_TRUE(KzMainWindowServices::RunDialog(QStringLiteral("TCheckProductStorageForm"),
                                                [&](QWidget *) { prepared = true; }));
    EXPECT_EQ(opened, QStringLiteral("TCheckProductStorageForm"));
    EXPECT_TRUE(prepared);
    KzMainWindowServices::setRunDialog({});
}
