#pragma once

#include <QChar>
#include <QSet>
#include <QString>

class QWidget;

// One rule for the keys of the whole program: every item of a menu and every
// button of a window carries a key letter ("保存(&S)") that no other item of
// the same menu, or button of the same window, has. A key a text brings
// already (the UI texts' "确定(&O)") is kept unless an earlier item of the
// same menu or window holds it. OK takes O and Cancel C where free; other
// items take a letter of their component name ("MenuNewSale": N, then S),
// then the first free letter, then a digit.
//
// Items that name a record (an action carrying text data: a mail account, a
// print template) keep their text, since their owners read it back.

// The key letter of a text, upper case ("保存(&s)" gives 'S', "&Copy" 'C');
// null without one ("A && B" has none).
QChar kzAcceleratorOf(const QString &text);
// The text without its key: "保存(&S)" and "保存(&S)..." give "保存" and
// "保存...", "&Copy" gives "Copy"; "&&" stays.
QString kzWithoutAccelerator(const QString &text);

// The text with the key letter added as "(&O)", before a trailing ellipsis
// or a menu item's shortcut column ("另存为(&A)..."); a text that has a key
// already (or is empty) stays as it is.
QString kzWithAccelerator(const QString &text, QChar letter);

// Gives the items of a menu (QMenu) or menu bar (QMenuBar) keys of their own.
void kzGiveMenuAccelerators(QWidget *menu);
// Gives the buttons of a window keys of their own: push buttons and the
// tool buttons that show text and stand for commands (in a tool bar, or
// showing an action; those through their actions), not a navigation bar's
// items.
// `window` is a top-level window or a document window's QMdiSubWindow;
// buttons of windows nested in it are theirs. A document window leaves the
// letters of its frame's menu bar free, which hold for the whole frame.
void kzGiveWindowAccelerators(QWidget *window);

// Applies the rule program-wide from now on: each menu as it opens, each of
// the program's own windows (not Qt's dialogs) as it shows. The main window
// (a window holding the document area) keeps the keys of its menus only.
void kzInstallAccelerators();
