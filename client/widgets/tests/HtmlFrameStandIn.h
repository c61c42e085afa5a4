#pragma once

#include <QWidget>

// An HTML editor frame keeps its copy permission in FIsCanCopy.
class HtmlFrameStandIn : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool FIsCanCopy MEMBER FIsCanCopy)
public:
    using QWidget::QWidget;
    bool FIsCanCopy = true;
};
