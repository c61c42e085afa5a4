#pragma once
// The standard icons of a style, made once per style and shared: making one
// looks it up in the icon theme and decodes its pictures again, and the main
// window's commands and every window's controls ask for the same few.
#include <QIcon>
#include <QStyle>

// The icon `which` of `style` (the application's when null), as
// style->standardIcon(which) gives it.
QIcon kzStandardIcon(QStyle::StandardPixmap which, const QStyle *style = nullptr);
