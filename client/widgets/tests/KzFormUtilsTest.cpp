/*
 * Checks the form helpers: finding an open window by its object name, an icon for a file name, and
 * icon sizes that follow a list view's mode.
 */
#include "client/widgets/KzFormUtils.h"

#include <QListView>
#include <QWidget>
#include <gtest/gtest.h>

TEST(KzFormUtils, FormExistsMatchesTopLevelWindowsByExactName)
{
    QWidget window;
    window.setObjectName(QStringLiteral("ExpressageManagerForm"));
    EXPECT_TRUE(FormExists(QStringLiteral("ExpressageManagerForm")));
    EXPECT_FALSE(FormExists(QStringLiteral("expressagemanagerform")));
    EXPECT_FALSE(FormExists(QStringLiteral("ExpressageManager")));
    // An empty name must find nothing, not some window without a name.
    EXPECT_FALSE(FormExists(QString()));

    // A child widget of that name is not a form.
    QWidget child(&window);
    child.setObjectName(QStringLiteral("Child_Form"));
    EXPECT_FALSE(FormExists(QStringLiteral("Child_Form")));
}

TEST(KzFormUtils, FileTypeIconIsNeverEmpty)
{
    // No extension and an unknown one still have to give an icon.
    for (const char *name : {"report.pdf", "notes.txt", "no-extension", "archive.unknownext"})
        EXPECT_FALSE(fileTypeIcon(QString::fromLatin1(name)).isNull()) << name;
}

TEST(KzFormUtils, ListViewsGetIconSizesForTheirMode)
{
    QListView list;
    list.setViewMode(QListView::ListMode);
    AttachSystemImageLists(&list);
    // Kept before the mode changes, since the second call sets a new size on the same view.
    const int small = list.iconSize().width();
    list.setViewMode(QListView::IconMode);
    AttachSystemImageLists(&list);
    EXPECT_GT(small, 0);
    EXPECT_GT(list.iconSize().width(), small);
}
