/*
 * Shows how far a mail transfer has come, receiving or sending, in a small window that stays on
 * top. A worker thread's progress signal, linked by setThread, drives WMMailProgress, which turns
 * the codes into captions, label text and bar positions. Later codes rely on what earlier ones
 * left behind: the hint texts, the mail count and the bar's maximum. Control flows back through
 * the cancel button, which calls FreeThread on the worker. An end code sets FCanClose and closes
 * the window, which then deletes itself.
 */
#include "client/communication/MailProgress.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "client/communication/MailReceiveThread.h"
#include "client/communication/MailSendThread.h"
#include "client/core/KzUiText.h"

TMailProgressForm::TMailProgressForm(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("MailProgressForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(372, 121);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    Label2 = new QLabel(this);
    cxProgressBar1 = new QProgressBar(this);
    cxProgressBar1->setTextVisible(false);
    KzButton1 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(KzButton1);
    layout->addWidget(Label1);
    layout->addWidget(bevel);
    layout->addWidget(Label2);
    layout->addWidget(cxProgressBar1);
    layout->addLayout(buttons);
    QObject::connect(KzButton1, &QPushButton::clicked, this, [this] {
        // Before the connection stands there is nothing to cancel.
        if ((ProgressType == 0 || ProgressType == 1) && m_thread)
            m_thread->FreeThread();
        if (ProgressType == 1 && m_sendThread)
            m_sendThread->FreeThread();
    });
    InitUI();
}

void TMailProgressForm::InitUI()
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Bottom right corner, 20 pixels from the right and 70 from the bottom: on a 1920 x 1080
        // screen the 372 x 121 window lands at 1528, 889. The fixed size must be set before this
        // runs, since width() and height() enter the sum.
        move(area.width() - width() - 20, area.height() - height() - 70);
    }
    setWindowTitle(kzUiText(QStringLiteral("MailProgress_ConnectServer")));
    Label2->setText(kzUiText(QStringLiteral("MailProgress_ConnectServer")));
    KzButton1->setText(kzUiText(QStringLiteral("MailProgressForm_Cancel")));
}

void TMailProgressForm::setThread(KzMailReceiveThread *thread)
{
    m_thread = thread;
    // With this form as the context object, a signal emitted on another thread is queued to the
    // form's thread, where widgets may be touched, and the link ends when the form is destroyed.
    QObject::connect(thread, &KzMailReceiveThread::progress, this,
                     [this](int code, qint64 value) { WMMailProgress(code, value); });
}

void TMailProgressForm::setThread(TMailSendThread *thread)
{
    m_sendThread = thread;
    QObject::connect(thread, &TMailSendThread::progress, this,
                     [this](int code, qint64 value) { WMMailProgress(code, value); });
}

void TMailProgressForm::WMMailProgress(int code, qint64 value)
{
    switch (code) {
    case KzMailProgressCode::SendStarted:
        Progress_SendHint = kzUiText(QStringLiteral("MailProgressForm_SendHint"));
        break;
    case KzMailProgressCode::SendConnected:
        ProgressType = 1;
        setWindowTitle(kzUiText(QStringLiteral("MailProgressForm_SendCaption")));
        break;
    case KzMailProgressCode::SendCount: MailCount = QString::number(value); break;
    case KzMailProgressCode::SendSize: cxProgressBar1->setMaximum(int(qMin<qint64>(value, INT_MAX))); break;
    case KzMailProgressCode::SendIndex:
        // Count first, then the index of the current mail, so SendStarted and SendCount must have
        // come before.
        Label2->setText(kzFormatS(Progress_SendHint, {MailCount, QString::number(value)}));
        break;
    case KzMailProgressCode::SendTransfer:
        cxProgressBar1->setValue(int(qMin<qint64>(value, cxProgressBar1->maximum())));
        break;
    case KzMailProgressCode::SendTransferEnd: cxProgressBar1->setValue(0); break;
    case KzMailProgressCode::SendEnded:
        FCanClose = true;
        close();
        break;
    case KzMailProgressCode::Started:
        Progress_ReceiveHint = kzUiText(QStringLiteral("MailProgressForm_ReceiveHint"));
        NewMailHint = kzUiText(QStringLiteral("MailProgressForm_ReceiveNewMail"));
        break;
    case KzMailProgressCode::Connected:
        ProgressType = 0;
        // NewMailHint is empty unless Started came first.
        Label2->setText(NewMailHint);
        setWindowTitle(kzUiText(QStringLiteral("MailProgressForm_ReceiveCaption")));
        break;
    case KzMailProgressCode::NewCount: MailCount = QString::number(value); break;
    // The bar counts in int, so a mail of 3,000,000,000 bytes gets the maximum 2,147,483,647.
    case KzMailProgressCode::MailSize: cxProgressBar1->setMaximum(int(qMin<qint64>(value, INT_MAX))); break;
    case KzMailProgressCode::MailIndex:
        Label2->setText(kzFormatS(Progress_ReceiveHint, {MailCount, QString::number(value)}));
        break;
    case KzMailProgressCode::Transfer:
        // QProgressBar ignores a value above its maximum, so the clamp is what lets the bar fill:
        // with a maximum of 5,000, a report of 5,200 shows as 5,000.
        cxProgressBar1->setValue(int(qMin<qint64>(value, cxProgressBar1->maximum())));
        break;
    case KzMailProgressCode::TransferEnd: cxProgressBar1->setValue(0); break;
    case KzMailProgressCode::Ended:
        // Must precede close(), which runs closeEvent at once and would be refused otherwise.
        FCanClose = true;
        close();
        break;
    default: break;
    }
}

void TMailProgressForm::closeEvent(QCloseEvent *event)
{
    // Refusing the event also keeps WA_DeleteOnClose from destroying the form while progress codes
    // still arrive.
    if (FCanClose)
        event->accept();
    else
        event->ignore();
}
