// Public. TGList: a list that carries its own lock. The list does not lock by
// itself: users hold CriticalSection around every access, from any thread.
#pragma once

#include <vector>

#include "common/SyncObj.h"

namespace torvane {

template <class T>
class TGList : public std::vector<T> {
public:
    TFixedCriticalSection CriticalSection;
};

}  // namespace torvane
