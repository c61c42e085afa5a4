/*
 * Puts the server window behind a tray icon. The constructor builds the menu, wires its actions
 * and prepares the icon, which stays invisible until show() is called. A double click and the
 * properties action both end in showProperties(), while the close action asks the form first and
 * then only emits quitRequested(), so the receiver of that signal does the quitting.
 */
#include "server/KzServerTray.h"

#include "server/TSocketForm.h"

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

QIcon kzServerIcon()
{
    QIcon icon;
    // Several sizes let the desktop pick a close match instead of scaling one bitmap. At 16 the
    // corner radius is 3.2 and the letter int(11.2) = 11 pixels high.
    for (int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x1f, 0x5f, 0xa8));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont font;
        font.setBold(true);
        font.setPixelSize(int(size * 0.7));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("K"));
        // Painting must be finished before the icon takes the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

KzServerTray::KzServerTray(TSocketForm *form, bool fromService, QObject *parent) : QObject(parent), m_form(form)
{
    // A QMenu accepts only a widget as parent and this object is none, so the destructor deletes
    // the menu itself.
    m_menu = new QMenu();
    m_close = m_menu->addAction(QStringLiteral("关闭(&C)"));
    m_close->setObjectName(QStringLiteral("miClose"));
    m_separator = m_menu->addSeparator();
    m_separator->setObjectName(QStringLiteral("N1"));
    m_properties = m_menu->addAction(QStringLiteral("属性(&P)"));
    m_properties->setObjectName(QStringLiteral("miProperties"));
    m_menu->setDefaultAction(m_properties);
    // A service is stopped by its manager, not from the menu.
    m_close->setVisible(!fromService);
    m_separator->setVisible(!fromService);
    form->setFromService(fromService);

    connect(m_close, &QAction::triggered, this, &KzServerTray::closeFromMenu);
    connect(m_properties, &QAction::triggered, this, &KzServerTray::showProperties);

    m_icon = new QSystemTrayIcon(kzServerIcon(), this);
    m_icon->setToolTip(form->windowTitle());
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            showProperties();
    });
}

KzServerTray::~KzServerTray()
{
    // The icon is a child object and outlives this body, so it is hidden before the menu it points
    // to goes.
    m_icon->hide();
    delete m_menu;
}

void KzServerTray::show()
{
    m_icon->show();
}

void KzServerTray::showProperties()
{
    // exec() blocks until the dialog closes, so a second request while it is open only brings it
    // to the front.
    if (m_form->isVisible()) {
        m_form->raise();
        m_form->activateWindow();
        return;
    }
    m_form->exec();
}

void KzServerTray::closeFromMenu()
{
    if (m_form->closeQuery(true))
        Q_EMIT quitRequested();
}
