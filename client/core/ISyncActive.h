#pragma once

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
