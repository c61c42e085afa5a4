#pragma once

// The kind of change a mirror run applies to the other modules' copies of a
// record (the numbers are the ones the saving modules pass).
enum TUpdateStatus { usUnmodified = 0, usModified = 1, usInserted = 2, usDeleted = 3 };

// Lets one data module refresh another's copy of a changed record: the
// target detaches its grids and detail lists between the two calls, so that
// changing its datasets neither repaints nor reloads details.
class ISyncActive
{
public:
    virtual ~ISyncActive() = default;
    virtual void BeginSyncActive() = 0;
    virtual void EndSyncActive() = 0;
};
