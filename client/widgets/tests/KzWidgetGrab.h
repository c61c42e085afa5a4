#pragma once

#include "client/testsupport/QStringPrinter.h"

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>
#include <ostream>

// True when every pixel of the picture has one colour: nothing was drawn
// but the background.
inline bool kzPictureIsBlank(const QImage &image)
{
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Grabs a widget as a user would see it and keeps the picture in
// $KZ_TEST_ARTIFACTS when that is set. Every picture must show the widget
// whole (its size) and something drawn on it (not one colour); what a
// picture must show beyond that the test checks on the returned image and
// the widget.
inline QImage kzGrabWidget(QWidget *widget, const QString &name)
{
    widget->ensurePolished();
    if (widget->isWindow() && !widget->isVisible())
        widget->show();
    const QImage image = widget->grab().toImage();
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_EQ(image.size(), widget->size() * widget->devicePixelRatio()) << name.toStdString();
    EXPECT_FALSE(kzPictureIsBlank(image)) << name.toStdString() << ": nothing drawn";
    const QString folder = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
    return image;
}
