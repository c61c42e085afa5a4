#pragma once

#include <QIcon>
#include <QString>

#include <QList>

class QAbstractButton;
class QAbstractItemView;
class QGridLayout;
class QTabWidget;
class QWidget;

// Gives a widget (or any object) the name by which script steps, tests and
// saved layouts find it, and hands it back, so that a member is made and
// named in one line: `Label_From = kzNamed(new TKzLabel, "Label_From")`.
template <class T>
T *kzNamed(T *object, const QString &name)
{
    object->setObjectName(name);
    return object;
}
template <class T>
T *kzNamed(T *object, const char *name)
{
    return kzNamed(object, QString::fromLatin1(name));
}
// A new widget of kind W by its name, without an owner (a layout adopts it)
// or with one.
template <class W, class Name>
W *kzNewNamed(const Name &name)
{
    return kzNamed(new W, name);
}
template <class W, class Name>
W *kzNewNamed(QWidget *owner, const Name &name)
{
    return kzNamed(new W(owner), name);
}

// A dialog's accepting and cancelling buttons under the names script steps
// and tests find them by ("KzButton1", "KzButton2"); Return presses the
// first. Without an owner a layout adopts them.
template <class Button>
void kzMakeOkCancel(QWidget *owner, Button *&ok, Button *&cancel)
{
    ok = kzNamed(new Button(owner), "KzButton1");
    ok->setDefault(true);
    cancel = kzNamed(new Button(owner), "KzButton2");
}

// Whether the application has a top-level window of exactly that object name
// (data modules ask before they read another module window's filter boxes).
bool FormExists(const QString &name);

// The desktop theme's icon for a file's type, by the name alone (the file need
// not exist); a plain file icon when the theme has none.
QIcon fileTypeIcon(const QString &fileName);

// Prepares a list view for file-type icons: small icons in list and detail
// modes, large ones in icon mode, as the desktop style sizes them.
void AttachSystemImageLists(QAbstractItemView *view);

// Whether the user can change a data editor's value: read-only text, memo and
// date boxes, and disabled editors of any kind, count as read-only.
bool kzEditorReadOnly(const QWidget *editor);
// Makes a data editor read-only where its kind has the notion (text, memo,
// date boxes), otherwise disables it.
void kzSetEditorReadOnly(QWidget *editor, bool readOnly);

// The keyboard order of a page laid out in a grid: its editors row by row,
// left to right, as the eye reads them (labels and other widgets that take no
// focus are passed over). Sets that order and returns the editors in it.
QList<QWidget *> kzTabOrderByGrid(QGridLayout *grid);
// Focuses the first of `editors` the user can type into (shown, enabled, not
// read-only); false when there is none.
bool kzFocusFirstEditable(const QList<QWidget *> &editors);
// Return or Enter in `editor` presses `button`, as in the last box of a form.
void kzEnterPresses(QWidget *editor, QAbstractButton *button);

// A dialog whose pages are grids of boxes: each page in reading order, and
// Return in a page's last one-line box presses `ok`.
void kzArrangePageKeys(QTabWidget *pages, QAbstractButton *ok);
// Focuses the first box of the current page the user can type into.
bool kzFocusFirstEditable(QTabWidget *pages);
