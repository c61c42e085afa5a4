/*
 * Settles the client's datasets once the outcome of a unit of work is known. merged() merges a
 * change log tentatively and keeps a watch on its dataset, while whenRolledBack() collects undo
 * steps. One call of committed() or rolledBack() then deals with both lists and leaves the object
 * ready for the next unit.
 */
#include "client/core/KzUnitSaves.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetObserver.h"
#include "common/types/KzError.h"

// Follows one dataset, so that a dataset gone before the unit ends is left
// alone.
struct KzUnitSaves::Watch final : KzDataSetObserver
{
    explicit Watch(KzDataSet &ds) : dataSet(&ds) { ds.addObserver(this); }
    ~Watch() override { release(); }
    void release()
    {
        if (dataSet)
            dataSet->removeObserver(this);
        dataSet = nullptr;
    }
    void dataSetChanged() override {}
    // The pointer is cleared so that release() does not call into a dataset that is going away.
    void dataSetDestroyed() override { dataSet = nullptr; }

    KzDataSet *dataSet;
};

KzUnitSaves::KzUnitSaves() = default;

KzUnitSaves::~KzUnitSaves() = default;

void KzUnitSaves::merged(KzDataSet &dataSet)
{
    dataSet.MergeChangeLogTentatively();
    if (!dataSet.HasTentativeMerge())
        return;
    // A dataset saved twice in one unit gets one watch, so it is settled once.
    const bool known =
        std::any_of(m_watches.begin(), m_watches.end(), [&dataSet](const auto &w) { return w->dataSet == &dataSet; });
    if (!known)
        m_watches.push_back(std::make_unique<Watch>(dataSet));
}

void KzUnitSaves::whenRolledBack(std::function<void()> undo)
{
    m_undo.push_back(std::move(undo));
}

void KzUnitSaves::committed()
{
    const auto watches = std::exchange(m_watches, {});
    m_undo.clear();
    for (const auto &w : watches) {
        if (w->dataSet)
            w->dataSet->ConfirmTentativeMerge();
    }
}

void KzUnitSaves::rolledBack()
{
    // Both lists are emptied first, so a step that registers something new does not disturb the
    // loops below.
    const auto watches = std::exchange(m_watches, {});
    const auto undo = std::exchange(m_undo, {});
    for (const auto &w : watches) {
        if (w->dataSet)
            w->dataSet->RevokeTentativeMerge();
    }
    // Last step first: after 0, 5, 7 the value goes back to 5, then to 0.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        try {
            (*it)();
        } catch (const KzError &e) {
            qWarning("KzClient: undoing a rolled-back save: %s", qUtf8Printable(e.message()));
        } catch (...) {
            qWarning("KzClient: undoing a rolled-back save failed");
        }
    }
}

bool KzUnitSaves::empty() const
{
    return m_watches.empty() && m_undo.empty();
}
