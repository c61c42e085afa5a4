#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// A small notice at the bottom right of the screen: it slides up, stays for
// StayTime and slides down again. Frameless, on top, it never takes the
// focus. A press on its close mark hides it at once; a click anywhere else
// hides it when ClickHide is on. Without animation (AnimateTime 0) it shows
// and hides in place.
class TKzMSNPopForm : public QObject
{
public:
    explicit TKzMSNPopForm(QObject *owner = nullptr);
    ~TKzMSNPopForm() override;

    int AnimateTime = 400;
    int StayTime = 2000;
    int PositionX = 0, PositionY = 0;
    bool AutoPosition = true;
    bool ClickHide = false;
    QString Title, MessageText;
    QFont TitleFont, MessageFont;
    std::function<void()> OnTitleClick, OnClick, OnClose, OnShow;

    void Popup();
    void Close();

    // The notice's window (tests look at it and press its close mark).
    QWidget *window() const;
    // Where the close mark lies in the window.
    static constexpr int kCloseLeft = 162, kCloseRight = 175, kCloseTop = 6, kCloseBottom = 19;
    static constexpr int kWidth = 190, kHeight = 120;

private:
    class Window;
    void hide(bool quick);
    std::unique_ptr<Window> m_window;
};
