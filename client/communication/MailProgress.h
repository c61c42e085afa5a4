#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class KzMailReceiveThread;
class TMailSendThread;

// The small window of one receive: the account, what the thread does, how
// far the current mail has come, and a cancel button. It follows the
// thread's progress codes and closes itself when the thread has ended; the
// user cannot close it before.
class TMailProgressForm : public QWidget
{
public:
    explicit TMailProgressForm(QWidget *owner = nullptr);

    void setThread(KzMailReceiveThread *thread);
    void setThread(TMailSendThread *thread);
    void WMMailProgress(int code, qint64 value);

    int ProgressType = -1; // -1 connecting, 0 receiving, 1 sending
    bool FCanClose = false;
    QString MailCount;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QProgressBar *cxProgressBar1 = nullptr;
    QPushButton *KzButton1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void InitUI();
    QPointer<KzMailReceiveThread> m_thread;
    QPointer<TMailSendThread> m_sendThread;
    QString Progress_ReceiveHint, NewMailHint, Progress_SendHint;
};
