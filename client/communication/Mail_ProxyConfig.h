#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TMailManagerDMForm;

// The proxy dialog: its box says whether the user has a proxy row; the
// inputs are open exactly while it is ticked. OK saves through the store
// (and stays open when the check fails); closing in any other way drops
// every unsaved change, a row the box added or removed included.
class TMail_ProxyConfigForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMail_ProxyConfigForm(TMailManagerDMForm &dm, QWidget *owner = nullptr);

    QCheckBox *UsedProxy = nullptr;
    QComboBox *ProxyType = nullptr;
    QLineEdit *Server = nullptr, *Account = nullptr, *Password = nullptr;
    QSpinBox *Port = nullptr;

    void KzButton1Click();
    void done(int result) override;

private:
    void usedChanged();
    TMailManagerDMForm &m_dm;
    bool m_saved = false;
};
