#pragma once

#include <QIcon>
#include <QString>

class QAbstractItemView;
class QWidget;

// Whether the application has a top-level window of exactly that object name
// (data modules ask before they read another module window's filter boxes).
bool FormExists(const QString &name);

// The desktop theme's icon for a file's type, by the name alone (the file need
// not exist); a plain file icon when the theme has none.
QIcon FileTypeIcon(const QString &fileName);

// Prepares a list view for file-type icons: small icons in list and detail
// modes, large ones in icon mode, as the desktop style sizes them.
void AttachSystemImageLists(QAbstractItemView *view);

// Whether the user can change a data editor's value: read-only text, memo and
// date boxes, and disabled editors of any kind, count as read-only.
bool kzEditorReadOnly(const QWidget *editor);
// Makes a data editor read-only where its kind has the notion (text, memo,
// date boxes), otherwise disables it.
void kzSetEditorReadOnly(QWidget *editor, bool readOnly);
