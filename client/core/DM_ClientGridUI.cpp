/*
 * Stores and restores grid layouts, the scheduler's view mode and bar arrangements, either for
 * everybody or for one user. Field_Order in m_user picks the place for layouts and view mode: when
 * set, they are Lookup rows reached through the data access module; otherwise they are UISetting
 * rows on FUserConfigConnection, keyed by user and name. Bar arrangements and print settings take
 * the per-user path whatever Field_Order says. Both paths depend on m_user, so it must describe
 * the current user before a save or load; TDM_ClientForm calls syncGridUIUser ahead of its grid,
 * scheduler and print calls.
 */
#include "client/core/DM_ClientGridUI.h"

#include <QRegularExpression>

#include "client/core/DM_DataAccess.h"
#include "client/core/DM_Root.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

const QString kUISetting = QStringLiteral("UISetting");
// Serves as FieldName of the shared row and as UIName of the per-user row.
const QString kScheduler = QStringLiteral("SchedulerViewMode");

// The "&where" value of "DM_Client_GetUI": FieldValue equal to any of the names.
QVariantList whereAnyValue(const QStringList &values)
{
    // Names and values run in parallel, one pair per layout: for "A" and "B" the lists are
    // (FieldValue, FieldValue) and (A, B), joined by "or". An empty list would give no condition,
    // which is why SaveGridUI and LoadGridUI return early without views.
    QVariantList names;
    QVariantList vals;
    for (const QString &v : values) {
        names.append(QStringLiteral("FieldValue"));
        vals.append(v);
    }
    return QVariantList{QVariant(QVariantList{QVariant(names), QVariant(vals), QStringLiteral("or")})};
}

QByteArray fromHexEntry(const QString &text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so damaged text would decode
    // to wrong bytes without an error. The pattern demands whole pairs: "0AFF" passes, "0AF"
    // fails, and empty text passes as an empty layout.
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hex.match(text).hasMatch())
        throw KzError(kzUiText(QStringLiteral("KzGrid_LayoutDamaged")));
    return QByteArray::fromHex(text.toLatin1());
}

} // namespace

TDM_ClientGridUI::TDM_ClientGridUI(TDM_DataAccessForm *dataAccess) : m_access(dataAccess)
{
}

QList<QPair<QString, QByteArray>> TDM_ClientGridUI::readShared(const QStringList &layoutNames) const
{
    KzDataSet rows;
    rows.setData(m_access->GetData(QStringLiteral("DM_Client_GetUI"), {QStringLiteral("FieldName")}, {kUISetting},
                                   QStringLiteral("&where"), whereAnyValue(layoutNames)));
    QList<QPair<QString, QByteArray>> found;
    for (rows.First(); !rows.Eof(); rows.Next())
        found.append({rows.FieldByName(QStringLiteral("fieldvalue")).AsString(),
                      fromHexEntry(rows.FieldByName(QStringLiteral("Entry")).AsString())});
    return found;
}

void TDM_ClientGridUI::SaveGridUI(const QList<IKzGridLayoutView *> &views)
{
    if (views.isEmpty())
        return;
    if (!m_user.Field_Order) {
        for (IKzGridLayoutView *view : views)
            saveLocal(view->layoutName(), view->StoreLayout());
        return;
    }
    // Shared layouts change for everybody, so a save by another user ends here without an error.
    if (!m_user.IsSystemUser)
        return;
    QStringList names;
    for (IKzGridLayoutView *view : views)
        names.append(view->layoutName());
    // Old rows out and new rows in with one change, so that a failure keeps
    // the layouts everybody had.
    KzDataSet rows;
    rows.setData(m_access->GetData(QStringLiteral("DM_Client_GetUI"), {QStringLiteral("FieldName")}, {kUISetting},
                                   QStringLiteral("&where"), whereAnyValue(names)));
    // Each Delete shortens the set, so the loop returns to the first row until none is left. The
    // deletions stay in the change log and go out with the appended rows in the single UpdateData
    // below.
    while (!rows.IsEmpty()) {
        rows.First();
        rows.Delete();
    }
    for (IKzGridLayoutView *view : views) {
        const QByteArray bytes = view->StoreLayout();
        rows.Append();
        rows.FieldByName(QStringLiteral("Lookup_ID")).setValue(NewGUIDText());
        rows.FieldByName(QStringLiteral("FieldName")).setValue(kUISetting);
        rows.FieldByName(QStringLiteral("FieldValue")).setValue(view->layoutName());
        // The layout is kept as hex text, two digits a byte: 0A FF becomes "0AFF". fromHexEntry
        // reverses it.
        rows.FieldByName(QStringLiteral("Entry")).setValue(QString::fromLatin1(bytes.toHex().toUpper()));
        rows.Post();
    }
    m_access->UpdateData(QStringLiteral("lookup"), QStringLiteral("lookup_id"), {&rows}, QString());
    rows.MergeChangeLog();
}

void TDM_ClientGridUI::LoadGridUI(const QList<IKzGridLayoutView *> &views)
{
    if (views.isEmpty())
        return;
    // A KzError from one view's RestoreLayout must not keep the remaining views from being
    // restored, so the first is held and thrown after the loops; later ones are dropped.
    std::optional<KzError> firstError;
    auto restore = [&](IKzGridLayoutView *view, const QByteArray &bytes) {
        try {
            view->RestoreLayout(bytes);
        } catch (const KzError &e) {
            if (!firstError)
                firstError = e;
        }
    };
    if (m_user.Field_Order) {
        QStringList names;
        for (IKzGridLayoutView *view : views)
            names.append(view->layoutName());
        const auto found = readShared(names);
        for (IKzGridLayoutView *view : views) {
            for (const auto &[name, bytes] : found) {
                // Names match ignoring case and the first matching row wins. A view without a row
                // keeps its present layout.
                if (name.compare(view->layoutName(), Qt::CaseInsensitive) == 0) {
                    restore(view, bytes);
                    break;
                }
            }
        }
    } else {
        for (IKzGridLayoutView *view : views)
            if (const auto bytes = loadLocal(view->layoutName()))
                restore(view, *bytes);
    }
    if (firstError)
        throw *firstError;
}

// Tells a missing row (nullopt) from a row whose UIData is null (an empty array), such as the one
// SavePrintSetting creates.
std::optional<QByteArray> TDM_ClientGridUI::loadLocal(const QString &uiName) const
{
    const KzDataPacket rows = m_access->FUserConfigConnection->GetData(
        QStringLiteral("select UIData from UISetting where User_ID=?1 and UIName=?2"), {m_user.User_ID, uiName});
    if (rows.rows.isEmpty())
        return std::nullopt;
    const QVariant &v = rows.rows.first().value(0);
    return kzIsNull(v) ? QByteArray() : v.toByteArray();
}

// Updates the row of the current user and name or inserts it. Without data UIData is set to null;
// with keepExisting a row already there is left wholly untouched.
void TDM_ClientGridUI::saveLocal(const QString &uiName, const std::optional<QByteArray> &data, bool keepExisting)
{
    TKzRemoteObject &local = *m_access->FUserConfigConnection;
    KzDataSet rows;
    rows.setData(local.GetData(QStringLiteral("select * from UISetting where User_ID=?1 and UIName=?2"),
                               {m_user.User_ID, uiName}));
    if (!rows.IsEmpty() && keepExisting)
        return;
    // One row per user and name: extra rows of older versions go with it.
    while (rows.RecordCount() > 1) {
        // Removing from the end leaves the first row to be edited below; with three rows, two are
        // deleted. These deletions travel in the same delta as the edit.
        rows.Last();
        rows.Delete();
    }
    if (rows.IsEmpty()) {
        rows.Append();
        rows.FieldByName(QStringLiteral("UISetting_ID")).setValue(NewGUIDText());
        rows.FieldByName(QStringLiteral("User_ID")).setValue(m_user.User_ID);
        rows.FieldByName(QStringLiteral("UIName")).setValue(uiName);
    } else {
        rows.First();
        rows.Edit();
    }
    if (data)
        rows.FieldByName(QStringLiteral("UIData")).setValue(*data);
    else
        rows.FieldByName(QStringLiteral("UIData")).Clear();
    rows.Post();
    if (rows.ChangeCount() > 0)
        local.UpdateData(QStringLiteral("UISetting"), QStringLiteral("UISetting_ID"),
                         QList<KzDeltaPacket>{rows.Delta()}, QString());
}

// With Field_Order set, one row holds the mode for everybody, whoever saves it.
void TDM_ClientGridUI::SaveScheduler(int ViewMode)
{
    const QString mode = QString::number(ViewMode);
    if (!m_user.Field_Order) {
        saveLocal(kScheduler, mode.toUtf8());
        return;
    }
    KzDataSet rows;
    // No FieldValue condition is passed, because in this row FieldValue holds the mode itself, not
    // a name as in the layout rows. FieldName alone finds it.
    rows.setData(m_access->GetData(QStringLiteral("DM_Client_GetUI"), {QStringLiteral("FieldName")}, {kScheduler},
                                   QStringLiteral("&where"), {kzNull()}));
    if (rows.IsEmpty()) {
        rows.Append();
        rows.FieldByName(QStringLiteral("Lookup_ID")).setValue(NewGUIDText());
        rows.FieldByName(QStringLiteral("FieldName")).setValue(kScheduler);
    } else {
        rows.First();
        rows.Edit();
    }
    rows.FieldByName(QStringLiteral("FieldValue")).setValue(mode);
    rows.Post();
    m_access->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&rows}, QString());
}

// Gives 0 when nothing is stored or the stored text is not a whole number.
int TDM_ClientGridUI::LoadScheduler()
{
    QString text;
    if (m_user.Field_Order) {
        KzDataSet rows;
        rows.setData(m_access->GetData(QStringLiteral("DM_Client_GetUI"), {QStringLiteral("FieldName")}, {kScheduler},
                                       QStringLiteral("&where"), {kzNull()}));
        if (rows.IsEmpty())
            return 0;
        rows.First();
        text = rows.FieldByName(QStringLiteral("FieldValue")).AsString();
    } else {
        const auto data = loadLocal(kScheduler);
        if (!data)
            return 0;
        text = QString::fromUtf8(*data);
    }
    bool ok = false;
    // Surrounding blanks are tolerated: " 2 " gives 2, while "abc" leaves ok false and gives 0.
    const int mode = text.trimmed().toInt(&ok);
    return ok ? mode : 0;
}

void TDM_ClientGridUI::SaveMainBarUI(const QString &barName, const QByteArray &arrangement)
{
    saveLocal(barName, arrangement);
}

std::optional<QByteArray> TDM_ClientGridUI::LoadMainBarUI(const QString &barName)
{
    return loadLocal(barName);
}

void TDM_ClientGridUI::SavePrintSetting(const QString &layoutName)
{
    // Only makes sure that a row exists: "Orders" leads to a row named "OrdersPrint" with null
    // UIData, and a second call changes nothing, so settings already stored there survive.
    saveLocal(layoutName + QStringLiteral("Print"), std::nullopt, true);
}
