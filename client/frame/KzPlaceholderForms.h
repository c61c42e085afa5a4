#pragma once

#include "client/widgets/TMDIForm.h"
#include "client/widgets/TSetForm.h"

// Stand-ins for the windows and dialogs of modules still to come: the same
// class name (as a property), component name and kind as the real form, the
// caption of the command that opens it and a line saying it comes later.
class KzPlaceholderWindow : public TMDIForm
{
    Q_OBJECT

public:
    KzPlaceholderWindow(const QString &className, QWidget *AOwner = nullptr);
    QString className() const { return m_className; }

private:
    QString m_className;
};

class KzPlaceholderDialog : public TSetForm
{
    Q_OBJECT

public:
    KzPlaceholderDialog(const QString &className, QWidget *AOwner = nullptr);
    QString className() const { return m_className; }

private:
    QString m_className;
};

// The caption a user knows the form by: that of the main window's command
// that opens it (menu item, else navigation item, without its mnemonic),
// else the name of its module.
QString kzPlaceholderCaption(const QString &className);
// The text a placeholder shows.
QString kzPlaceholderText(const QString &className);
