// The module of each type, kept on the root's node; see TypeModules.h.
#include "TypeModules.h"

#include "NodeBinder.h"

namespace geo2d::host {

const char* const kValueModulePrefix = "host:module:";

void TypeModules::Use(const ModuleRegistry* registry, VESK::PluginBase* root) {
    m_pRegistry = registry;
    m_pRoot = root;
    // What was learnt about the previous root's node says nothing about the new one.
    m_written.clear();
}

void TypeModules::Made(const std::string& guid) {
    if (!m_pRegistry || !m_pRoot || m_written.count(guid)) return;
    CPxNode* node = BoundNodeOf(m_pRoot);
    const std::string module = m_pRegistry->ModuleOfType(guid);
    if (!node || module.empty()) return;
    const std::string key = kValueModulePrefix + guid;
    CString kept;
    // A missing value and one naming another module both lead to a write; a matching one is only
    // remembered.
    if (node->GetValue(key.c_str(), kept) <= 0 || kept.str() != module) {
        // A failed write leaves the type out of m_written, so the next object of that type tries
        // again.
        if (node->SetValue(key.c_str(), module.c_str(), nullptr) <= 0) return;
    }
    m_written.insert(guid);
}

// Reads the node directly, without the register or m_written, so it can answer for a type that no
// loaded module provides.
std::string TypeModules::Recorded(VESK::PluginBase* root, const std::string& guid) {
    CPxNode* node = root ? BoundNodeOf(root) : nullptr;
    CString kept;
    if (!node || node->GetValue((kValueModulePrefix + guid).c_str(), kept) <= 0) return std::string();
    return kept.str();
}

}  // namespace geo2d::host
