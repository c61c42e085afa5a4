#pragma once

#include "client/widgets/TSetForm.h"

class QPushButton;
class KzDataSource;
class TKzGrid;

// Lists the user's templates to pick one, rename one in place or delete one
// (after the question); the changes are saved whichever way it closes.
class TEditSearchTemplateForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TEditSearchTemplateForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void SelectTemplateClick();
    void DeleteTemplateClick();

    int EditType = 0; // 0 pick, 1 edit
    QString SearchTemplateName;
    QString SearchTemplateValue;

    TKzGrid *KzGrid1 = nullptr;
    QPushButton *SelectTemplate = nullptr, *DeleteTemplate = nullptr, *CloseTemplate = nullptr;

private:
    KzDataSource *m_source = nullptr;
};
