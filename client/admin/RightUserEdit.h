#pragma once

#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"

class TRightDMForm;

// One operator: department, then one of its users, then a group, and the
// disabled flag. The three lists are no editors of their own: each choice
// writes into the rights data module's current operator row. OK saves and
// closes only on success; every other close drops the edits.
class TRightUserEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TRightUserEditForm(TRightDMForm *module, QWidget *AOwner = nullptr);

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;

    // For an existing operator: his department chosen, which chooses his
    // user and his group.
    void SelectOperator();

    // The chain of the three lists.
    void KzComboBox1PropertiesChange(); // department
    void KzComboBox2PropertiesChange(); // user
    void KzComboBox3PropertiesChange(); // group

    TKzComboBox *KzComboBox1 = nullptr;
    TKzComboBox *KzComboBox2 = nullptr;
    TKzComboBox *KzComboBox3 = nullptr;
    TKzDBCheckBox *KzDBCheckBox1 = nullptr;

private:
    void setOperatorField(const QString &field, const QVariant &value);
    // Selects the item of that text without running the list's handler.
    void quietlySelect(TKzComboBox *box, const QString &text);

    TRightDMForm *DM;
    bool m_quiet = false;
};
