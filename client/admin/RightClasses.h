#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "client/core/KzRights.h"
#include "client/kit/KzRightRows.h"

// The vocabulary of the rights matrix: which operations each right class
// offers, on which page, in which panel and cell its check box stands, and
// which UI text is its caption. Made from the rows the registered modules
// brought (kzRightRows); the class names are the client's
// (kzRightClassNames), their rows the database's Right_Class rows.

// The operations in the order of the matrix pages: the four data pages, then
// the System page.
enum class KzRightOperation { ReadOnly = 0, New = 1, Edit = 2, Delete = 3, System = 4 };

struct KzRightOperationInfo
{
    const char *suffix; // the box-name suffix: "ReadOnly", "New", ...
    int bit;            // its bit in Right_Group_RightType
    TRightSetType kind; // how the right test asks for it
    TUserRightOper oper;
};

const KzRightOperationInfo &kzRightOperationInfo(KzRightOperation operation);
// The operation of a box-name suffix; false for an unknown suffix.
bool kzRightOperationOfSuffix(const QString &suffix, KzRightOperation &operation);

// One check box of the matrix.
struct KzRightBox
{
    QString name;      // "<class>_<operation>"
    QString className; // "rcCustomersBase"
    KzRightOperation operation = KzRightOperation::ReadOnly;
    int page = 0;  // KzRightPage
    int panel = 0; // the panel's place on its page
    int tag = -1;  // the cell (column tag mod 6, row tag div 6); -1: never shown
    QString captionKey;
    bool serverRoadsOnly = false; // hidden alone on a database
    bool shown() const { return tag >= 0; }
};

// One panel of a page: its title and its boxes in cell order (the boxes that
// are never shown included, where their class stands).
struct KzRightPanel
{
    int page = 0;
    int index = 0;
    int rank = 0; // the registered rank
    QString titleKey;
    QList<int> boxes; // indexes into KzRightVocabulary::boxes()
};

class KzRightVocabulary
{
public:
    // The vocabulary of the rows registered now.
    static const KzRightVocabulary &get();
    explicit KzRightVocabulary(const KzRightRows &rows);

    // Every box, page by page, panel by panel, in cell order.
    const QList<KzRightBox> &boxes() const { return m_boxes; }
    const QList<KzRightPanel> &panels(int page) const { return m_panels[page]; }
    // The box of that name; null when none.
    const KzRightBox *box(const QString &name) const;
    // The class names of the matrix, each once, in the order met.
    const QStringList &classNames() const { return m_classes; }
    // The boxes of one class.
    QList<int> boxesOfClass(const QString &className) const;

    // The UI-text keys of the page titles: data rights and System (the outer
    // pages), then ReadOnly, New, Edit, Delete (the inner pages).
    static QString outerPageKey(int outerPage);
    static QString dataPageKey(int dataPage);

    // Managing products requires seeing their costs: both System boxes.
    static constexpr const char *GoodsClass = "rcGoods";
    static constexpr const char *GoodsCostClass = "rcGoodsCost";
    // The bits the editor writes; a stored value keeps the bits above them.
    static constexpr int EditorBits = 63;

private:
    QList<KzRightBox> m_boxes;
    QHash<QString, int> m_boxIndex;
    QList<KzRightPanel> m_panels[KzRightPage::Count];
    QStringList m_classes;
};
