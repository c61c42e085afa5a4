#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// A small frameless window with a message and a progress bar, shown over its
// parent while the client prepares something ("正在初始化数据，请稍等...").
// Without a range the bar runs as busy. It stays on top of the windows of the
// program, so it steps aside (hides) as soon as a message box or another
// modal dialog shows: that must never sit under it.
class KzProgressPopup : public QDialog
{
    Q_OBJECT
public:
    explicit KzProgressPopup(const QString &text, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    // A known amount of work; 0 maximum makes the bar busy again.
    void setRange(int maximum);
    void setPosition(int position);
    int position() const;
    // Shows the popup centred over its parent (or the screen) and paints it at
    // once, since the work that follows holds the event loop.
    void popup();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
};
