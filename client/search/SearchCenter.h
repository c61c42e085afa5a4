#pragma once

#include <QPointer>

#include "client/kit/KzModuleCommands.h"

#include "client/search/SearchTemplate.h"

class IKzGridLayoutView;
class QComboBox;
class QMenu;
class QPushButton;
class QStackedWidget;
class TKzDateEdit;
class KzGridCommands;
class TKzGrid;
class TKzSearchPanel;
class TSearchCenterDMForm;
class TSearchCondition;

// The searchable fields of the channel (kind 2) or supplier (kind 3) tab's
// panels, in list order: four groups, each a heading and blocks of one kind
// parted by separators.
const QList<KzSearchFieldRow> &kzSearchPartyFields(int kind);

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

    // ---- the channel and supplier tabs: panels 7-12 and 13-18 over their
    // own field lists, a search, a grid and a menu each
    void InitDefaultCondition() override;
    // Panels 1 to 18 by number (null outside).
    TKzSearchPanel *searchPanel(int number) const;
    void bn_ChannelSearchClick();
    void bn_ProvideSearchClick();
    void Menu_ChannelPopup();
    void Menu_ProvidePopup();
    // The select list of a channel or supplier field, as it is chosen.
    void ChannelConditionSelectChange(TKzSearchPanel *panel);
    void ProvideConditionSelectChange(TKzSearchPanel *panel);

    // ---- the activity tab: a range of start days and an owner, six
    // queries appended into one list
    void bn_ActiveSearchClick();
    void Menu_ActivePopup();
    void OutputRecFileClick();
    void DeleteRecFileClick();

    // ---- the share tab: a kind, an owner and a sharer; the shared records
    // above (one view per kind), their sharers below
    void KzButton3Click();
    void InitShareUserList();
    // The view of the kind (1 customers, 2 channels, 3 suppliers).
    TKzGrid *ShareView(int kind) const { return m_shareViews.value(kind - 1); }

    TSearchCenterDMForm *DM() const { return m_dm; }
    QString SearchTemplateName;

    QWidget *Tab_Active = nullptr, *Tab_Channel = nullptr, *Tab_Provide = nullptr, *Tab_Share = nullptr;
    QPushButton *KzButton1 = nullptr, *KzButton2 = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QMenu *Menu_Customer = nullptr, *TemplateMenu = nullptr, *EnvelopePrint = nullptr;
    QAction *CustomerInfo_Delete = nullptr, *SaveTemplate = nullptr, *LoadTemplate = nullptr, *EditTemplate = nullptr;
    KzGridCommands *CustomerGridCommands = nullptr;

    QWidget *Panel3 = nullptr, *Panel4 = nullptr;
    QPushButton *bn_ChannelSearch = nullptr, *bn_ProvideSearch = nullptr;
    TKzGrid *KzGrid11 = nullptr, *KzGrid3 = nullptr;
    QMenu *Menu_Channel = nullptr, *Menu_Provide = nullptr;
    QAction *MenuDeleteChannel = nullptr, *MenuDeleteProvide = nullptr;
    KzGridCommands *ChannelGridCommands = nullptr, *ProvideGridCommands = nullptr;

    QWidget *Panel2 = nullptr;
    TKzDateEdit *de_ActiveFrom = nullptr, *de_ActiveTo = nullptr;
    QComboBox *cb_ActiveUser = nullptr;
    QPushButton *bn_ActiveSearch = nullptr;
    TKzGrid *KzGrid2 = nullptr;
    QMenu *Menu_Active = nullptr;
    QAction *MenuDeleteActive = nullptr, *OutputRecFile = nullptr, *DeleteRecFile = nullptr;
    KzGridCommands *ActiveGridCommands = nullptr;

    QWidget *Panel5 = nullptr;
    QComboBox *KzComboBox1 = nullptr, *KzComboBox2 = nullptr, *KzComboBox3 = nullptr;
    QPushButton *KzButton3 = nullptr;
    QStackedWidget *KzGrid4 = nullptr; // holds the three views
    TKzGrid *KzGrid5 = nullptr;
    QMenu *Menu_Share = nullptr, *Menu_ShareDetail = nullptr;
    KzGridCommands *ShareGridCommands = nullptr;
    // The kind whose view the upper grid shows.
    int ShareViewKind = 1;

private:
    void createCustomerTab();
    void createMenus();
    void applyCustomerRights();
    void buildEnvelopeMenu();
    // kind 2 channels, 3 suppliers
    void CreateChannelProvidePanels();
    void InitChannelProvideCondition();
    void InitChannelProvideConditionSelect();
    void createPartyTab(int kind);
    void createActiveTab();
    void createActiveMenu();
    void setActiveCaptions();
    void applyActiveRights();
    void createShareTab();
    void createShareMenus();
    void setShareCaptions();
    void showShareView(int kind);
    void createPartyMenu(int kind);
    void setPartyCaptions(int kind);
    void applyPartyRights(int kind);
    void partySearch(int kind);
    void partyPopup(int kind);
    void partyConditionSelectChange(int kind, TKzSearchPanel *panel);
    void pickTemplate(int editType);
    // Opens the menu as a right click does, with its states evaluated.
    QAction *customerAction(const QString &name) const;

    TSearchCenterDMForm *m_dm = nullptr;
    // The window's own menu items: template commands, the recordings', and
    // the deletes that forward to the data module's (the menus hide them for
    // all but the system group, the data module's actions stay as they are).
    KzModuleCommands m_commands;
    QList<TKzSearchPanel *> m_partyPanels; // panels 7-18
    QList<TSearchCondition *> m_channelConditions, m_provideConditions;
    QList<TKzGrid *> m_shareViews;
    QList<IKzGridLayoutView *> layoutGrids() const;
};
