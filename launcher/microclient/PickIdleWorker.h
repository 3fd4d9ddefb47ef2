#pragma once
// Internal. The choice of a worker for a download (FindIdleWorker), over any pool whose
// workers answer IsIdle() and carry m_boImportant. Normal workers come first in the pool,
// urgent ones after them.

#include <memory>
#include <vector>

namespace torvane {

// An urgent request takes the idle worker nearest the end of the pool, urgent or normal;
// a normal request takes the first idle worker before the first urgent one. Null: none.
template <class Worker>
Worker* PickIdleWorker(const std::vector<std::unique_ptr<Worker>>& pool, bool important) {
    if (important) {
        for (auto it = pool.rbegin(); it != pool.rend(); ++it)
            if ((*it)->IsIdle()) return it->get();
        return nullptr;
    }
    for (const auto& worker : pool) {
        if (worker->m_boImportant) break;
        if (worker->IsIdle()) return worker.get();
    }
    return nullptr;
}

}  // namespace torvane
