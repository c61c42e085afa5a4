#pragma once

#include <QIcon>
#include <QString>

class QAbstractItemView;

// Whether the application has a top-level window of exactly that object name
// (data modules ask before they read another module window's filter boxes).
bool FormExists(const QString &name);

// The desktop theme's icon for a file's type, by the name alone (the file need
// not exist); a plain file icon when the theme has none.
QIcon FileTypeIcon(const QString &fileName);

// Prepares a list view for file-type icons: small icons in list and detail
// modes, large ones in icon mode, as the desktop style sizes them.
void AttachSystemImageLists(QAbstractItemView *view);
