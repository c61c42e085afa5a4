// The standard icons are made once per style and shared by every control
// that shows them; each style keeps its own, and a style's icons go with it.
#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

#include "client/widgets/KzStandardIcons.h"

TEST(KzStandardIcons, OneIconPerStyleAndPixmapSharedByEveryCaller)
{
    const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_FileIcon, QStyle::SP_BrowserReload,
                                              QStyle::SP_TitleBarCloseButton, QStyle::SP_ArrowDown};
    for (const QStyle::StandardPixmap which : pixmaps) {
        const QIcon first = kzStandardIcon(which);
        ASSERT_FALSE(first.isNull()) << which;
        // The same icon again, not a new one made alike.
        EXPECT_EQ(kzStandardIcon(which).cacheKey(), first.cacheKey()) << which;
        EXPECT_EQ(kzStandardIcon(which, QApplication::style()).cacheKey(), first.cacheKey()) << which;
        // What the style itself gives.
        EXPECT_EQ(first.availableSizes(), QApplication::style()->standardIcon(which).availableSizes()) << which;
        for (const QStyle::StandardPixmap other : pixmaps) {
            if (other != which) {
                EXPECT_NE(kzStandardIcon(other).cacheKey(), first.cacheKey()) << which << " " << other;
            }
        }
    }
}

TEST(KzStandardIcons, AStyleOfItsOwnHasItsOwnIconsWhichGoWithIt)
{
    const qint64 application = kzStandardIcon(QStyle::SP_FileIcon).cacheKey();
    std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(style, nullptr);
    const qint64 own = kzStandardIcon(QStyle::SP_FileIcon, style.get()).cacheKey();
    EXPECT_NE(own, application);
    EXPECT_EQ(kzStandardIcon(QStyle::SP_FileIcon, style.get()).cacheKey(), own);
    style.reset();
    // A new style (often at the freed one's address) makes its icons anew.
    std::unique_ptr<QStyle> next(QStyleFactory::create(QStringLiteral("Fusion")));
    EXPECT_NE(kzStandardIcon(QStyle::SP_FileIcon, next.get()).cacheKey(), own);
    EXPECT_EQ(kzStandardIcon(QStyle::SP_FileIcon).cacheKey(), application);
}
