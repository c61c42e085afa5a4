#pragma once

#include <QPointer>

#include "client/search/SearchTemplate.h"

class QMenu;
class QPushButton;
class KzGridCommands;
class TKzGrid;
class TSearchCenterDMForm;

// The search centre: five tabs (customers, activities, channels, suppliers,
// shares) shown by the user's rights, the customer search through the six
// condition panels and the saved templates, and the customer grid whose
// menu runs the data module's actions on the selected rows.
class TSearchCenterForm : public TSearchTemplateForm
{
    Q_OBJECT
public:
    explicit TSearchCenterForm(QWidget *AOwner = nullptr);

    void InitData() override;
    void InitUI() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    void ApplyRight() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FindData() override;
    void RefreshData() override;

    // The customer search (KzButton1).
    void KzButton1Click();
    // The template menu under the templates button (KzButton2).
    void KzButton2Click();
    void SaveTemplateClick();
    void LoadTemplateClick();
    void EditTemplateClick();
    // The customer menu's states, as before it opens.
    void Menu_CustomerPopup();
    void KzGrid1DBTableView1DblClick();

    TSearchCenterDMForm *DM() const { return m_dm; }
    QString SearchTemplateName;

    QWidget *Tab_Active = nullptr, *Tab_Channel = nullptr, *Tab_Provide = nullptr, *Tab_Share = nullptr;
    QPushButton *KzButton1 = nullptr, *KzButton2 = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QMenu *Menu_Customer = nullptr, *TemplateMenu = nullptr, *EnvelopePrint = nullptr;
    QAction *CustomerInfo_Delete = nullptr, *SaveTemplate = nullptr, *LoadTemplate = nullptr, *EditTemplate = nullptr;
    KzGridCommands *CustomerGridCommands = nullptr;

private:
    void createCustomerTab();
    void createMenus();
    void applyCustomerRights();
    void buildEnvelopeMenu();
    void pickTemplate(int editType);
    // Opens the menu as a right click does, with its states evaluated.
    QAction *customerAction(const QString &name) const;

    TSearchCenterDMForm *m_dm = nullptr;
};
