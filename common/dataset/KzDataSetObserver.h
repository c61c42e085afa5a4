#pragma once

// Told by a dataset what changed in the rows it shows, so that a data source
// (and through it grids and bound editors) can follow. Rows are numbered as
// the dataset shows them (after filter and order), from 0. Nothing is told
// while the dataset's controls are disabled; enabling them again tells
// dataSetChanged() (or only currentChanged() when just the cursor moved).
class KzDataSetObserver
{
public:
    virtual ~KzDataSetObserver() = default;

    // Anything may have changed: structure, rows, order, current row.
    virtual void dataSetChanged() = 0;
    virtual void rowInserted(int row)
    {
        (void)row;
        dataSetChanged();
    }
    virtual void rowRemoved(int row)
    {
        (void)row;
        dataSetChanged();
    }
    virtual void rowMoved(int from, int to)
    {
        (void)from;
        (void)to;
        dataSetChanged();
    }
    // Values of one row changed (a field written, a post, a cancel).
    virtual void recordChanged(int row) { (void)row; }
    // The current row moved (-1: none).
    virtual void currentChanged(int row) { (void)row; }
    // Browse, edit, insert or inactive.
    virtual void stateChanged() {}
    // The dataset is being destroyed; do not touch it any more.
    virtual void dataSetDestroyed() = 0;
};
