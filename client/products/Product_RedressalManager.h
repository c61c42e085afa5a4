#pragma once

#include <QList>
#include <QPointer>

#include "client/kit/KzModuleCommands.h"
#include "client/products/Product_RedressalManagerDM.h"
#include "client/widgets/TMDIForm.h"

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class KzGridCommands;
class TKzButton;
class TKzComboBox;
class TKzDateEdit;
class TKzEdit;
class TKzGrid;

// The storage-transfer window (command 68): a filter bar, the transfers with
// the lines of the current one below, and the menus whose new, edit,
// delete, review and unreview items run the data module's actions.
class TProduct_RedressalManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Redressal";

    explicit TProduct_RedressalManagerForm(QWidget *AOwner = nullptr);

    TProduct_RedressalManagerDMForm *DM() const { return m_dm; }

    void InitData() override;
    void InitUI() override;
    void ApplyRight() override;
    // The dates back to the chosen period, and the search again.
    void RefreshData() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    void KzButton1Click();
    void KzComboBox3PropertiesEditValueChanged();
    // The transfer menu's states, each time it opens.
    void dxBarPopupMenu1Popup();

    TKzComboBox *KzComboBox1 = nullptr; // state: unreviewed, reviewed, all
    TKzDateEdit *KzDateEdit1 = nullptr;
    TKzDateEdit *KzDateEdit2 = nullptr;
    TKzComboBox *KzComboBox3 = nullptr; // period
    TKzEdit *KzEdit1 = nullptr;         // keyword
    TKzButton *KzButton1 = nullptr;     // search
    QPointer<TKzGrid> KzGrid1;          // the transfers
    QPointer<TKzGrid> KzGrid2;          // the current transfer's lines
    QMenu *dxBarPopupMenu1 = nullptr;   // of the transfers
    QMenu *dxBarPopupMenu2 = nullptr;   // of the lines
    QAction *MenuNewRedressal = nullptr;
    QAction *MenuEditRedressal = nullptr;
    QAction *MenuDeleteRedressal = nullptr;
    QAction *MenuReview = nullptr;
    QAction *MenuUnReview = nullptr;

private:
    KzModuleCommands m_commands;
    QHBoxLayout *buildFilterBar();
    void buildGrids();
    void buildMenus();

    QPointer<TProduct_RedressalManagerDMForm> m_dm;
    KzGridCommands *m_mainGridCommands = nullptr;
    KzGridCommands *m_detailGridCommands = nullptr;
    QList<QLabel *> m_labels;
};
