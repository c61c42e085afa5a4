#pragma once

#include <QList>
#include <QString>

#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class QValidator;
class QWidget;

// The options every client and user share (Lookup rows of FieldName
// "SystemOptions"): serial-number prefixes and lengths, customer strategies
// and switches. The dialog edits a copy of the rows taken when it opens and
// saves them in one unit of work on OK; what it saves takes effect at the
// next login. Only the points reset acts at once.
class TSystemOptionsForm : public TSetForm
{
    Q_OBJECT
public:
    // One numbered kind: its value key (prefix and length), its switch key
    // (automatic numbering) and the widgets of its row.
    struct SerialRow
    {
        QString valueKey;
        QString switchKey;
        TKzLabel *prefixLabel = nullptr;
        TKzEdit *prefix = nullptr;
        TKzLabel *lengthLabel = nullptr;
        TKzEdit *length = nullptr;
        TKzCheckBox *automatic = nullptr;
    };
    // One customer strategy: the key, the day edit and the state group.
    struct StrategyRow
    {
        QString key;
        TKzLabel *text1 = nullptr;
        TKzEdit *days = nullptr;
        TKzLabel *text2 = nullptr;
        TKzRadioGroup *state = nullptr;
    };

    explicit TSystemOptionsForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void InitData() override;
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    void KzButton1Click(); // OK: check, save, close
    void KzButton2Click(); // Cancel
    void IntegralConfigClick();
    void MoneyTypeConfigClick();
    void IntegralClearClick();

    // The check box of a switch key (the automatic-number boxes included).
    TKzCheckBox *SwitchBox(const QString &key) const;
    // The row of a serial value key ("CustomerNO"...), null for another key.
    const SerialRow *Serial(const QString &valueKey) const;
    const StrategyRow *Strategy(const QString &key) const;

    KzDataSet ClientDataSet1;
    QString IntegralConfigStr;
    QString MoneyTypeConfigStr;

    TKzPageControl *PageControl = nullptr;
    QWidget *Tab_Serial = nullptr;
    QWidget *Tab_Customer = nullptr;
    QWidget *Tab_Other = nullptr;
    QList<SerialRow> SerialRows;
    QList<StrategyRow> StrategyRows;
    TKzEdit *Edit_SelectNum = nullptr;
    TKzLabel *Label_SelectNum = nullptr;
    TKzComboBox *Combobox_CurrencyDecimals = nullptr;
    TKzLabel *Label_CurrencyDecimals = nullptr;
    TKzButton *IntegralConfig = nullptr;
    TKzButton *MoneyTypeConfig = nullptr;
    TKzButton *IntegralClear = nullptr;
    TKzCheckBox *ShowUser = nullptr;
    TKzButton *KzButton1 = nullptr;
    TKzButton *KzButton2 = nullptr;

private:
    // The window's parts, made in this order by the constructor.
    void makeSwitches();
    void buildSerialPage();
    void buildCustomerPage(QValidator *digits);
    void buildOtherPage();
    void layOutWindow();
    void connectCommands();
    // Refuses repeated prefixes and bad numbers, focusing the edit at fault.
    void checkEntries();
    // Writes every key into the copy and sends it in one unit of work.
    void save();
    // The copy's row of the key, made current; appended when absent.
    void editRow(const QString &key);
    QString rowText(const QString &key, const QString &field, bool *found) const;
    void refuseAt(QWidget *page, TKzEdit *edit);

    QList<TKzCheckBox *> m_switches;
};
