#pragma once

#include <QObject>

class QWidget;

// The copy restriction of one editor: Ctrl+C (and the other copy and cut
// keys) copy nothing and the editor shows no context menu. An event filter,
// installable on any editor, so grids install it on each in-place editor as
// they open it. Tree views are never guarded.
class KzCopyGuard : public QObject
{
    Q_OBJECT
public:
    // Whether the copy restriction is on: the client services module exists
    // and the system option CanCopy is off.
    static bool active();
    // Whether the widget is an editor the restriction applies to (text, memo,
    // spin and date editors, editable combos).
    static bool isEditor(const QWidget *widget);
    // Guards the editor (and its viewport, for memo editors).
    static void install(QWidget *editor);
    // install() when the restriction is active; what grids call on the
    // editors they create.
    static void installIfActive(QWidget *editor);
    static bool isInstalled(const QWidget *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KzCopyGuard(QObject *parent = nullptr);
    static KzCopyGuard *instance();
};
