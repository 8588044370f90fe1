// The module author's test kit; see Geo2DTestKit.h.
#include "Geo2DTestKit.h"

#include <algorithm>

#include "HostBoundary.h"
#include "MenuCommands.h"
#include "NodeBinder.h"
#include "WorkspaceHost.h"
#include "TextCodec.h"
#include "TreePrinter.h"

namespace geo2d::testkit {

// Runs a module under test inside an in-memory workspace host and drives it through its menus. The
// constructor opens the host; from then on an empty m_error means that the workspace is up, and
// Root returns null otherwise. The other calls find their object by path through Root, so without
// a workspace they report a problem or return an empty result. Pick consumes the answers queued in
// m_answers, and the reading methods look at the nodes afterwards.
struct ModuleWorkspace::Host {
    geo2d::host::WorkspaceHost shell;
};

ModuleWorkspace::ModuleWorkspace(const std::string& modulePath)
    : m_host(std::make_unique<Host>()), m_answers(std::make_unique<geo2d::mfc::ScriptedModalAnswerer>()) {
    geo2d::host::HostOptions options;
    options.inMemory = true;
    options.modules = {modulePath};
    options.systemText = geo2d::shell::ToCp936OrEscaped;
    // A failure without a text still gets one, because an empty m_error would count as success.
    if (!m_host->shell.Open(options, &m_error))
        m_error = m_error.empty() ? "the workspace could not be made" : geo2d::shell::ToUtf8(m_error);
}

// Defined here because unique_ptr needs the complete Host type to delete it.
ModuleWorkspace::~ModuleWorkspace() = default;

VESK::Container* ModuleWorkspace::Root() const { return m_error.empty() ? m_host->shell.Root() : nullptr; }

VESK::PluginBase* ModuleWorkspace::Find(const std::string& path) const {
    if (!Root()) return nullptr;
    std::string error;
    return m_host->shell.Index().Resolve(Root(), path, &error);
}

std::string ModuleWorkspace::Pick(const std::string& path, const std::string& item) {
    VESK::PluginBase* object = Find(path);
    std::string problem;
    if (!object) {
        problem = u8"there is no object " + geo2d::shell::ToUtf8(path);
    } else {
        std::vector<std::string> commands = geo2d::host::MenuCommands(object);
        // The caption must equal a menu entry byte for byte; otherwise onExecute is not called.
        if (std::find(commands.begin(), commands.end(), item) == commands.end()) problem = u8"the menu of " + geo2d::shell::ToUtf8(path) + u8" has no item " + geo2d::shell::ToUtf8(item);
    }
    if (problem.empty()) {
        try {
            object->onExecute(item, 0, 0);
        } catch (...) {
            problem = geo2d::shell::ToUtf8(geo2d::host::DescribeCurrentException()) + u8" came out of onExecute";
        }
        // Checked after an exception too, so both problems can appear, joined by "; ".
        if (!m_answers->Satisfied()) problem += (problem.empty() ? "" : "; ") + geo2d::shell::ToUtf8(m_answers->Report());
    }
    // Leftover answers would otherwise be used by the next pick.
    m_answers->Reset();
    return problem;
}

// A missing object or one without a node gives an empty string, just as an empty value does.
std::string ModuleWorkspace::Value(const std::string& path, const std::string& name) const {
    CString value;
    if (VESK::PluginBase* object = Find(path))
        if (CPxNode* node = BoundNodeOf(object)) node->GetValue(name.c_str(), value);
    return value.str();
}

std::string ModuleWorkspace::Alias(const std::string& path) const {
    CString alias;
    if (VESK::PluginBase* object = Find(path))
        if (CPxNode* node = BoundNodeOf(object)) node->GetAliasName(alias);
    return alias.str();
}

bool ModuleWorkspace::HasNode(const std::string& path) const {
    VESK::PluginBase* object = Find(path);
    CPxNode* node = object ? BoundNodeOf(object) : nullptr;
    CString nodePath;
    if (!node || node->GetPxPath(nodePath) <= 0) return false;
    // A fresh node opens the path, so the answer comes from the store and not from the node the
    // object already holds.
    CPxNode probe;
    return probe.OpenPath("_PxWorkSpace", nodePath.GetString()) > 0;
}

std::string ModuleWorkspace::Tree() const {
    return Root() ? geo2d::shell::DrawTree(Root(), m_host->shell.Index()) : std::string();
}

}  // namespace geo2d::testkit
