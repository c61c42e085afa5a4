#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class TDM_DataAccessForm;

// A grid view whose column arrangement the client keeps between runs.
class IKzGridLayoutView
{
public:
    virtual ~IKzGridLayoutView() = default;
    // The owning window's name, "_" and the view's name.
    virtual QString layoutName() const = 0;
    virtual QByteArray StoreLayout() const = 0;
    // KzError on bytes the view cannot read; the view is then left as it was.
    virtual void RestoreLayout(const QByteArray &bytes) = 0;
};

// Who keeps layouts and where: the logged-in user, whether that user is the
// built-in system user, and the system option Field_Order (one shared
// arrangement for everybody, kept in the database).
struct KzGridUIUser
{
    QString User_ID;
    bool IsSystemUser = false;
    bool Field_Order = false;
};

// The layout services of the client services module: grid layouts per user
// (table UISetting of UserConfig.kz) or shared (Lookup rows "UISetting"),
// the calendar's view mode, the navigation bar's arrangement and the row a
// grid's print preview reserves.
class TDM_ClientGridUI
{
public:
    explicit TDM_ClientGridUI(TDM_DataAccessForm *dataAccess);

    void setUser(const KzGridUIUser &user) { m_user = user; }
    const KzGridUIUser &user() const { return m_user; }

    // Shared: only the system user stores, all views in one change of the
    // database, so a failure keeps the old layouts.
    void SaveGridUI(const QList<IKzGridLayoutView *> &views);
    // Views without a stored layout keep their design. Every view is tried;
    // the first error is raised afterwards.
    void LoadGridUI(const QList<IKzGridLayoutView *> &views);

    void SaveScheduler(int ViewMode);
    int LoadScheduler();

    // The navigation bar's arrangement, always per user.
    void SaveMainBarUI(const QString &barName, const QByteArray &arrangement);
    std::optional<QByteArray> LoadMainBarUI(const QString &barName);

    // The row a grid's print preview keeps per user (layout name + "Print");
    // it holds no content.
    void SavePrintSetting(const QString &layoutName);

    // The per-user row of a name, as stored.
    std::optional<QByteArray> loadLocal(const QString &uiName) const;
    void saveLocal(const QString &uiName, const std::optional<QByteArray> &data, bool keepExisting = false);

private:
    QList<QPair<QString, QByteArray>> readShared(const QStringList &layoutNames) const;

    TDM_DataAccessForm *m_access;
    KzGridUIUser m_user;
};
