#pragma once

#include <functional>
#include <memory>
#include <vector>

class KzDataSet;

// What the open unit of work saved on the client's side: the datasets whose
// change logs it merged (tentatively) and the steps that take back what a
// save wrote into its rows (a claimed number). When the unit commits the
// merges become final; when it rolls back the datasets' changes are pending
// again and the steps run, so nothing shows as saved that the database does
// not hold. A dataset destroyed meanwhile drops out.
class KzUnitSaves
{
public:
    KzUnitSaves();
    ~KzUnitSaves();
    KzUnitSaves(const KzUnitSaves &) = delete;
    KzUnitSaves &operator=(const KzUnitSaves &) = delete;

    // The dataset's changes were sent in the unit: merged tentatively.
    void merged(KzDataSet &dataSet);
    // Runs `undo` when the unit rolls back (after the datasets' changes are
    // pending again); dropped when it commits.
    void whenRolledBack(std::function<void()> undo);

    void committed();
    // Never throws: a failing step is passed over.
    void rolledBack();
    bool empty() const;

private:
    struct Watch;
    std::vector<std::unique_ptr<Watch>> m_watches;
    std::vector<std::function<void()>> m_undo;
};
