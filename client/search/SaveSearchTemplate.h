#pragma once

#include "client/widgets/TSetForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Saves the current template text under a name: a new row of the user's
// templates, or, after the question, the text of the row of that exact name
// (its key and name stay).
class TSaveSearchTemplateForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSaveSearchTemplateForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void KzButton1Click();

    QString TemplateName() const { return m_templateName; }
    void setTemplateName(const QString &name);
    QString TemplateValue;

    QLabel *KzLabel1 = nullptr;
    QLineEdit *KzEdit1 = nullptr;
    QPushButton *KzButton1 = nullptr, *KzButton2 = nullptr;

private:
    QString m_templateName;
};
