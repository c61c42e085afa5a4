#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/kit/KzColumnRows.h"
#include "client/kit/KzModuleCommands.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/TMDIForm.h"

class QLabel;
class QMenu;
class QPushButton;
class KzDataSet;
class KzGridCommands;
class TKzComboBox;
class TKzDateEdit;
class TKzGrid;
class TIncomingManagerDMForm;

// The call-log window: period, dates and user over an editable grid of the
// calls, saved by its button; its menu turns a call into an activity or a
// new party and exports or deletes the listed calls' recordings.
class TIncomingManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    explicit TIncomingManagerForm(QWidget *AOwner = nullptr);
    static constexpr const char *LogName = "InsertLog_Incoming";

    void InitData() override;
    void InitUI() override;
    void ApplyRight() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    void Button_SearchClick();
    void Button_SaveClick();
    void KzComboBox3Change();
    // The items' state, set each time the menu opens.
    void MenuPopup();
    QAction *Command(const QString &name) const { return m_commands.find(name); }

    // Removes the recordings of every listed call after one question: the
    // recording rows go and the calls lose their link, in one save.
    static void DeleteRecFile(KzDataSet &DataSet, const QString &TableName, const QString &FieldName);
    // Writes the listed calls' recordings into a folder the user picks.
    static void OutputRecFile(const KzDataSet &DataSet);
    // The same into `folder`; the number of files written.
    static int OutputRecFileTo(const KzDataSet &DataSet, const QString &folder);

    static const QList<KzColumnRow> &columns();

    TKzComboBox *KzComboBox3 = nullptr;
    TKzDateEdit *KzDateEdit1 = nullptr;
    TKzDateEdit *KzDateEdit2 = nullptr;
    TKzComboBox *cxComboBox2 = nullptr;
    QPushButton *Button_Search = nullptr;
    QPushButton *Button_Save = nullptr;
    QLabel *Label_Info = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QMenu *PopupMenu = nullptr;

private:
    // The commands of the grid's menu and the menu itself.
    void buildCommands();
    void runOnList(const std::function<void()> &work);
    KzFilterBar m_filter;
    KzModuleCommands m_commands;
    KzGridCommands *m_gridCommands = nullptr;
    QPointer<TIncomingManagerDMForm> m_dm;
};
