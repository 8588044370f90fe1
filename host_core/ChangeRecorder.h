// ChangeRecorder: what one command does to the tree, noted while it runs
// from the workspace's tree notifications, for CommandChanges (a window then
// updates only the items the command touched).
#pragma once

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "CommandRunner.h"
#include "vesk/Framework.h"

namespace geo2d::host {

// Registers with the workspace for its own life only; borrows the
// workspace and the changes it fills, which must outlive it.
class ChangeRecorder : public VESK::TreeObserver {
public:
    ChangeRecorder(VESK::Workspace* workspace, CommandChanges& changes) : m_pWorkspace(workspace), m_changes(changes) {
        if (m_pWorkspace) m_pWorkspace->addTreeObserver(this);
    }
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;
    ~ChangeRecorder() override {
        if (m_pWorkspace) m_pWorkspace->removeTreeObserver(this);
    }

    void onChildCreated(VESK::Container*, VESK::Container* child) override { Added(child); }
    void onElementAttached(VESK::Container*, VESK::Element* element) override { Added(element); }
    // The host announces every container and element of a removed subtree,
    // top down, each once.
    void onChildRemoving(VESK::Container*, VESK::Container* child) override { Removed(child); }
    void onElementDetaching(VESK::Container*, VESK::Element* element) override { Removed(element); }
    void onDisplayNameChanged(VESK::PluginBase* object) override { Changed(object); }
    void onVisibilityChanged(VESK::PluginBase* object) override {
        ++m_changes.visibilityChanges;
        Changed(object);
    }
    void Changed(VESK::PluginBase* object) {
        if (m_added.count(object) || !m_changed.insert(object).second) return;
        m_changes.changed.push_back(object);
    }

private:
    void Added(VESK::PluginBase* object) {
        m_added.insert(object);
        m_changes.added.push_back(object);
    }
    // An object added or changed earlier in the command leaves those lists:
    // its address may come back as another object's.
    void Removed(VESK::PluginBase* object) {
        if (m_added.erase(object)) {
            Erase(m_changes.added, object);
            ++m_changes.addedAndRemoved;
        }
        if (m_changed.erase(object)) Erase(m_changes.changed, object);
        m_changes.removed.push_back(object);
    }
    static void Erase(std::vector<VESK::PluginBase*>& list, VESK::PluginBase* object) {
        list.erase(std::remove(list.begin(), list.end(), object), list.end());
    }

    VESK::Workspace* m_pWorkspace;
    CommandChanges& m_changes;
    std::unordered_set<VESK::PluginBase*> m_added;
    std::unordered_set<VESK::PluginBase*> m_changed;
};

}  // namespace geo2d::host
