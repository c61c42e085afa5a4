#pragma once

#include <QList>
#include <QPointer>

#include "client/admin/DataInDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"

class TKzGrid;
class QStackedWidget;

// The source kinds of the wizard's second page.
enum class TKzImportDBType { SQLServer, Access, Excel, Other };

// The import wizard: the kind of import (only those the group may run), the
// kind of source, its settings, the table and the mapping of its columns,
// the progress of the run and its result, which can be saved as a text file.
// Passwords stay in masked fields and go to the driver only.
class TDataInForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TDataInForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    enum Page {
        Tab_ImportType,
        Tab_SelectDB,
        Tab_SQLServer,
        Tab_Access,
        Tab_Excel,
        Tab_Other,
        Tab_Customer,
        Tab_Progress,
        Tab_Result,
        Tab_Product,
        Tab_Provide,
        Tab_Channel,
        Tab_Active,
        Tab_AddressList
    };
    int CurrentPage() const;
    void ShowPage(int page);

    void KzButton1Click(); // Back
    void KzButton2Click(); // Next
    void KzButton4Click(); // Access file
    void KzButton5Click(); // Excel file
    void KzButton6Click(); // data sources of the machine
    void KzButton7Click(); // save the result
    // Writes the result lines to the name with ".txt" appended.
    void SaveResult(const QString &fileName);
    void ResetWizard();

    TDataInDMForm *Engine() const { return FEngine; }
    // The tag of each kind item shown (the kinds the group may run).
    const QList<int> &KindTags() const { return FKindTags; }

    QStackedWidget *KzPageControl1 = nullptr;
    TKzRadioGroup *KzRadioGroup2 = nullptr;
    TKzRadioGroup *KzRadioGroup1 = nullptr;
    TKzEdit *KzEdit1 = nullptr;
    TKzEdit *KzEdit2 = nullptr;
    TKzComboBox *KzComboBox1 = nullptr;
    TKzComboBox *KzComboBox2 = nullptr;
    TKzCheckBox *KzCheckBox1 = nullptr;
    TKzEdit *KzEdit4 = nullptr;
    TKzButton *KzButton4 = nullptr;
    TKzEdit *KzEdit5 = nullptr;
    TKzEdit *KzEdit6 = nullptr;
    TKzButton *KzButton5 = nullptr;
    TKzLabel *FormulaNote = nullptr;
    // What the Excel page reads: Excel 97-2003 workbooks (.xls).
    TKzLabel *ExcelFormatNote = nullptr;
    TKzEdit *KzEdit7 = nullptr;
    TKzButton *KzButton6 = nullptr;
    TKzEdit *KzEdit8 = nullptr;
    TKzEdit *KzEdit9 = nullptr;
    // The Other page: that a data source must be set up first, and the
    // character set of the source's texts (automatic, or one named).
    TKzLabel *OtherSetupNote = nullptr;
    TKzComboBox *OtherCharset = nullptr;
    TKzComboBox *KzComboBox3 = nullptr;
    TKzComboBox *KzComboBox4 = nullptr;
    TKzComboBox *KzComboBox5 = nullptr;
    TKzComboBox *KzComboBox6 = nullptr;
    TKzComboBox *KzComboBox7 = nullptr;
    TKzComboBox *KzComboBox8 = nullptr;
    TKzComboBox *KzComboBox9 = nullptr;
    TKzComboBox *KzComboBox10 = nullptr;
    TKzComboBox *KzComboBox11 = nullptr;
    TKzComboBox *KzComboBox12 = nullptr;
    TKzComboBox *KzComboBox13 = nullptr;
    TKzComboBox *KzComboBox14 = nullptr;
    TKzComboBox *KzComboBox15 = nullptr;
    TKzProgressBar *KzProgressBar1 = nullptr;
    TKzLabel *cxLabel3 = nullptr;
    TKzMemo *KzMemo1 = nullptr;
    TKzButton *KzButton7 = nullptr;
    TKzButton *KzButton1 = nullptr;
    TKzButton *KzButton2 = nullptr;
    TKzButton *KzButton3 = nullptr;
    QList<TKzGrid *> Grids;

private:
    struct Caption
    {
        QWidget *widget;
        const char *key;
    };

    void buildPages();
    void buildSourcePages();
    void buildCustomerPage();
    void buildProgressAndResultPages();
    void buildOtherMappingPages();
    void layOutWindow();
    void connectCommands();
    // A label or button captioned by InitUI with the UI text of `key`.
    TKzLabel *captionLabel(const char *key);
    TKzButton *captionButton(const char *name, const char *key);
    QWidget *mappingPage(int page, TKzComboBox *table, const QList<QPair<TKzLabel *, TKzComboBox *>> &choices,
                         const QList<QPair<KzDataSource *, const char *>> &grids, const char *targetKey,
                         const char *sourceKey, const char *contactTargetKey, const char *contactSourceKey);
    void GoToSourcePage();
    bool ConnectSource();
    KzOdbcSettings odbcSettings(TKzImportDBType type) const;
    void tableChosen(int page, const QString &table);
    void ownerOfAddressListChosen();
    bool CheckCustomerMapping();
    bool CheckProductMapping();
    bool CheckProvideMapping();
    bool CheckChannelMapping();
    bool CheckActiveMapping();
    bool CheckAddressListMapping();
    bool chosen(TKzComboBox *box, const char *messageKey, const char *labelKey);
    bool mapped(KzDataSet &mapping, const QString &field, const char *messageKey);
    void runImport();
    int mappingPageOf(TImportType type) const;

    TDataInDMForm *FEngine = nullptr;
    TImportType FImportType = TImportType::itCustomer;
    TKzImportDBType FDBType = TKzImportDBType::Excel;
    QList<int> FKindTags;
    QList<Caption> FCaptions;
    QList<QPair<TKzGrid *, QPair<const char *, const char *>>> FGridCaptions;
};
