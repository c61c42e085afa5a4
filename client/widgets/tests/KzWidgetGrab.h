#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>
#include <ostream>

// Readable failures for texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Grabs a widget as a user would see it and keeps the picture in
// $KZ_TEST_ARTIFACTS when that is set. Returns the image for checks.
inline QImage kzGrabWidget(QWidget *widget, const QString &name)
{
    widget->ensurePolished();
    if (widget->isWindow() && !widget->isVisible())
        widget->show();
    const QImage image = widget->grab().toImage();
    const QString folder = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
    return image;
}
