// Telling the workspace's tree observers of a change, inside the operation
// that made it. Observers may add or remove observers, or end the workspace,
// while they are told: each call first checks that the workspace is still
// the same and the observer still registered.
//
// Observers may also take objects out of the tree or destroy them while they
// are told. The removal count lets an operation see that this happened
// across an announcement, without touching an object that may be gone.
#pragma once

#include <algorithm>
#include <vector>

#include "vesk/Framework.h"

namespace VESK {
namespace host {

// Counts every unlinking of a child or an element and every destruction of a
// container or an element, since the process started.
unsigned long long& removalCount();

// Counts, from 1, every change of a container's own state and of the
// containers above any container (a container moved, taken out or
// destroyed): an answer of isShownWithAncestors made in the current
// generation still holds.
unsigned long long& shownGeneration();

// call(observer) for each observer registered when the change happened and
// still registered when its turn comes. Nothing happens without a workspace.
template <class Call>
void notifyTreeObservers(Call call) {
    Workspace* workspace = Workspace::getSingletonPtr();
    if (workspace == nullptr || workspace->getTreeObservers().empty()) return;
    const std::vector<TreeObserver*> snapshot = workspace->getTreeObservers();
    for (TreeObserver* observer : snapshot) {
        if (Workspace::getSingletonPtr() != workspace) return;
        const std::vector<TreeObserver*>& live = workspace->getTreeObservers();
        if (std::find(live.begin(), live.end(), observer) == live.end()) continue;
        call(observer);
    }
}

}  // namespace host
}  // namespace VESK
