#pragma once

#include <QStringList>

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TBulletinDMForm;
class TKzGrid;

// Writes a bulletin and chooses its readers: all users on the left, the
// bulletin's recipients on the right, moved with ">", ">>", "<", "<<". It
// edits the bulletin module's rows; OK saves them, closing in any other way
// undoes what it changed.
class TBulletinEditForm : public TSetForm
{
    Q_OBJECT

public:
    explicit TBulletinEditForm(TBulletinDMForm *dm, QWidget *AOwner = nullptr);

    TBulletinDMForm *DM = nullptr;
    QLineEdit *KzDBEdit1 = nullptr;
    QPlainTextEdit *KzDBMemo1 = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    TKzGrid *KzGrid2 = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    QPushButton *SpeedButton3 = nullptr;
    QPushButton *SpeedButton4 = nullptr;
    QPushButton *KzButton1 = nullptr;
    QPushButton *KzButton2 = nullptr;
    KzDataSet SourceDataSet;
    KzDataSource *SourceDataSource = nullptr;

    void InitUI() override;
    void InitData() override;
    void DoAction() override;
    void CancelAction() override;

    // The readers moved by User_ID: ">" the given users, ">>" every user,
    // "<" the given recipients, "<<" every recipient but the author.
    void AddReaders(const QStringList &userIds);
    void AddAllReaders();
    void RemoveReaders(const QStringList &userIds);
    void RemoveAllReaders();
    void SpeedButton1Click();
    void SpeedButton3Click();
    // The recipients' user ids in the order shown.
    QStringList Readers() const;
    bool Saved() const { return m_saved; }

private:
    void addReader(int sourceRow);
    bool m_saved = false;
    bool m_closing = false;
};
