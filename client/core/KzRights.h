#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/dataset/KzDataSetObserver.h"
#include "common/types/FieldType.h"

class KzDataSet;

// The kinds of a right test and the operations of the edit kind.
enum TRightSetType { rtEdit, rtReView, rtSystem };
enum TUserRightOper { roInsert, roEdit, roDelete, roReadOnly };

// Bits of Right_Group_RightType.
namespace KzRightBits {
constexpr int New = 1;
constexpr int Edit = 2;
constexpr int Delete = 4;
constexpr int ReadOnly = 8;
constexpr int System = 16;
constexpr int Review = 32;
} // namespace KzRightBits

// The right classes the client knows ("rc" + the area), in the rights
// editor's order; each has a caption under "RightForm_" + the name.
const QStringList &kzRightClassNames();

// The mask a right test looks at: New/Edit/Delete/ReadOnly by the operation
// for rtEdit, Review for rtReView, System for rtSystem.
int kzRightMask(TRightSetType Righttype, TUserRightOper RightOper);

// The right test over datasets of Right_Class rows and Right_Group rows:
// the class is found by its exact name, then the group's row of that class;
// true when the row's bit set holds the mask. KzError with the pattern
// formatted with the name when no class or no row matches. Leaves
// RightGroupDataSet on the row found.
bool kzCheckRight(KzDataSet &RightClass, const QString &Right_Module_ID, const QString &RightName,
                  TRightSetType Righttype, TUserRightOper RightOper, KzDataSet &RightGroupDataSet,
                  const QString &ERightNameNotFound);
// The same test where a missing class or row simply grants nothing: for the
// callers that hide or lock what the group may not use and have nothing to
// tell the user about a class its rights tables lack.
bool kzHasRight(KzDataSet &RightClass, const QString &Right_Module_ID, const QString &RightName,
                TRightSetType Righttype, TUserRightOper RightOper, KzDataSet &RightGroupDataSet);

// The right test of one pair of rights tables (Right_Class rows, Right_Group
// rows) by key instead of a scan row by row: the same answers, errors and
// cursors as kzCheckRight and kzHasRight over the two datasets. The keys are
// read again after anything the datasets tell their observers of (a load,
// an edit posted, a row added, changed in place or removed, a filter or an
// order); while a dataset tells nothing (controls disabled) or holds an
// unposted edit, and for key fields that are not text, the answer comes
// from the scan. The datasets must outlive the index or tell it they go.
class KzRightIndex
{
public:
    KzRightIndex(KzDataSet &RightClass, KzDataSet &RightGroupDataSet);
    ~KzRightIndex();
    KzRightIndex(const KzRightIndex &) = delete;
    KzRightIndex &operator=(const KzRightIndex &) = delete;

    bool CheckRight(const QString &Right_Module_ID, const QString &RightName, TRightSetType Righttype,
                    TUserRightOper RightOper, const QString &ERightNameNotFound);
    bool HasRight(const QString &Right_Module_ID, const QString &RightName, TRightSetType Righttype,
                  TUserRightOper RightOper);
    // How often the keys were read: each read follows a change.
    int builds() const { return m_builds; }

private:
    // Marks the keys stale on every change of one dataset's rows.
    class Watch : public KzDataSetObserver
    {
    public:
        Watch(KzRightIndex &owner, KzDataSet &dataSet);
        ~Watch() override;
        KzDataSet *dataSet() const { return m_dataSet; }
        void dataSetChanged() override { m_owner.m_stale = true; }
        void recordChanged(int) override { m_owner.m_stale = true; }
        void dataSetDestroyed() override { m_dataSet = nullptr; }

    private:
        KzRightIndex &m_owner;
        KzDataSet *m_dataSet;
    };

    bool findBits(const QString &Right_Module_ID, const QString &RightName, int &bits);
    bool keysAnswer() const;
    void build();

    Watch m_classes;
    Watch m_groups;
    bool m_stale = true;
    bool m_keyed = false; // the key fields are text: the keys stand for Locate's matches
    int m_builds = 0;
    int m_classIdColumn = -1;
    int m_moduleColumn = -1;
    int m_bitsColumn = -1;
    KzFieldType m_moduleType = KzFieldType::Unknown;
    QHash<QString, int> m_classRow;         // Right_Class_Name -> its first row shown
    QHash<QString, QList<int>> m_groupRows; // Right_Class_ID -> the group rows shown, in order
};

// The grid view a right is applied to (the widgets give their grid this face).
class IKzRightTableView
{
public:
    virtual ~IKzRightTableView() = default;
    virtual bool navigatorVisible() const = 0;
    virtual void setNavigatorVisible(bool visible) = 0;
    virtual bool cellSelect() const = 0;
    virtual void setCellSelect(bool on) = 0;
    virtual void setNewItemRowVisible(bool visible) = 0;
    virtual void setInsertButtonVisible(bool visible) = 0;
    virtual void setEditButtonVisible(bool visible) = 0;
    // Every column read-only (true) or editable (false).
    virtual void setColumnsReadOnly(bool readOnly) = 0;
};

// Applies one answered right to a grid view under the option CanGridEdit.
void kzDisEnabledTableView(IKzRightTableView &TableView, TUserRightOper RightType, bool RightValue, bool CanGridEdit);
