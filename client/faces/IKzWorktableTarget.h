#pragma once

#include <QString>

// What the worktable asks of a module window it opened: narrow the list to
// the records a count counted. A window that holds such records takes this
// as a base; one that does not (a placeholder) is not asked.
class IKzWorktableTarget
{
public:
    virtual ~IKzWorktableTarget() = default;

    // Today's records (IsReview false) or the unreviewed ones of every date
    // (IsReview true); the user's own unless IsSystem.
    // Windows without such lists answer nothing.
    virtual void GetWorktableData(bool IsSystem, bool IsReview)
    {
        (void)IsSystem;
        (void)IsReview;
    }
    // The records that have entries nobody has evaluated: the user's own
    // for a user name, the whole scope's for an empty one. Windows without
    // evaluated entries answer nothing.
    virtual void GetWorktableDataByEstimate(const QString &AUserName) { (void)AUserName; }
    // The customer window's lists of today by a date column (Cust_RegTime,
    // Cust_NextTime, Cust_LastTime); other windows answer nothing.
    virtual void GetWorktableCustomers(const QString &DateField, bool IsSystem)
    {
        (void)DateField;
        (void)IsSystem;
    }
};
