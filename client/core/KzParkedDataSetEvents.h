#pragma once

#include "common/dataset/KzDataSet.h"

// Parks a list's edit, post and scroll events for the life of the object
// (a batch dialog writing rows the module must neither check nor mirror);
// they come back also when the batch fails.
class KzParkedDataSetEvents
{
public:
    explicit KzParkedDataSetEvents(KzDataSet &ds)
        : m_ds(ds), m_afterEdit(ds.AfterEdit), m_beforePost(ds.BeforePost), m_afterPost(ds.AfterPost),
          m_beforeScroll(ds.BeforeScroll), m_afterScroll(ds.AfterScroll)
    {
        ds.AfterEdit = nullptr;
        ds.BeforePost = nullptr;
        ds.AfterPost = nullptr;
        ds.BeforeScroll = nullptr;
        ds.AfterScroll = nullptr;
    }
    ~KzParkedDataSetEvents()
    {
        m_ds.AfterEdit = m_afterEdit;
        m_ds.BeforePost = m_beforePost;
        m_ds.AfterPost = m_afterPost;
        m_ds.BeforeScroll = m_beforeScroll;
        m_ds.AfterScroll = m_afterScroll;
    }
    KzParkedDataSetEvents(const KzParkedDataSetEvents &) = delete;
    KzParkedDataSetEvents &operator=(const KzParkedDataSetEvents &) = delete;

private:
    KzDataSet &m_ds;
    KzDataSetEvent m_afterEdit, m_beforePost, m_afterPost, m_beforeScroll, m_afterScroll;
};
