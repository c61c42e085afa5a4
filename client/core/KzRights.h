#pragma once

#include <QString>
#include <QStringList>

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
