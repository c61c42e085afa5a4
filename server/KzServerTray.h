#pragma once

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;
class TSocketForm;

// The tray icon of the desktop program and its menu: "属性(&P)" shows the
// server window, "关闭(&C)" ends the program (asking first while clients are
// connected).
class KzServerTray : public QObject
{
    Q_OBJECT
public:
    KzServerTray(TSocketForm *form, bool fromService, QObject *parent = nullptr);
    ~KzServerTray() override;

    void show();
    QMenu *PopupMenu() const { return m_menu; }
    QAction *miClose() const { return m_close; }
    QAction *miProperties() const { return m_properties; }
    QSystemTrayIcon *trayIcon() const { return m_icon; }

    // Asked from the menu; quits the program when the window may close.
    void closeFromMenu();
    void showProperties();

Q_SIGNALS:
    void quitRequested();

private:
    TSocketForm *m_form;
    QMenu *m_menu;
    QAction *m_close;
    QAction *m_separator;
    QAction *m_properties;
    QSystemTrayIcon *m_icon;
};

// The program's icon (drawn, so the program needs no image files).
class QIcon;
QIcon kzServerIcon();
