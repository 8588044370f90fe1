// Checking and recovering a workspace file; see WorkspaceRepair.h.
#include "WorkspaceRepair.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "WorkspaceRecord.h"
#include "platform/nodestore/SqliteChangeLog.h"
#include "platform/nodestore/SqliteNewWorkspace.h"
#include "platform/nodestore/SqliteNodeStore.h"
#include "platform/nodestore/StoreRows.h"
#include "plugin/Geo2DConstants.h"

namespace geo2d::host {

// Checks a workspace file, or salvages it into a new one. Both entry points first fill a Reading,
// which takes in the rows, links them into a tree and lets the loader judge each record. Checking
// then only reports the problems; recovery also hands the Reading to a Recovery, which copies the
// placeable nodes into a fresh store, parents before children, within one batch. Objects that lost
// their place go under an extra layer, made when the first of them turns up. Reports are appended
// to the caller's string.
const char* const kOrphansLayerName = "recovered orphans";

namespace {

using geo2d::nodestore::kNoNode;
using geo2d::nodestore::NodeId;
using geo2d::nodestore::SqliteNodeStore;
using geo2d::nodestore::StoreRows;
using geo2d::nodestore::StoreTree;

// How many lines of the integrity check a report shows at most.
constexpr int kFileProblemLimit = 100;

// A workspace file read whole, as reopening reads it, and never written.
struct Reading {
    std::unique_ptr<SqliteNodeStore> store;
    std::vector<std::string> fileProblems;
    StoreRows rows;
    // The tree borrows rows and the loader borrows the tree, so this order of members lets
    // destruction run loader, tree, rows. For the same reason a Reading must not be moved once
    // Read has filled it.
    std::unique_ptr<StoreTree> tree;
    std::unique_ptr<WorkspaceLoader> loader;

    // False with the reason in report when the file could not be read.
    bool Read(const std::string& path, std::string* report, const SystemText& systemText) {
        std::string error;
        store = SqliteNodeStore::OpenToCheck(path, error);
        if (!store) {
            *report += InMessage(systemText, error) + "\n";
            return false;
        }
        fileProblems = store->FileProblems(kFileProblemLimit);
        // What a log that could not be read held is in neither check nor recovery.
        if (!store->UnreadLog().empty()) fileProblems.insert(fileProblems.begin(), InMessage(systemText, store->UnreadLog()));
        if (!store->ReadRows(rows, nullptr)) {
            for (const std::string& problem : fileProblems) *report += "  " + problem + "\n";
            *report += u8"cannot read the rows of \"" + InMessage(systemText, path) + "\": " + store->LastError() + "\n";
            return false;
        }
        tree = std::make_unique<StoreTree>(rows);
        loader = std::make_unique<WorkspaceLoader>(*tree, kRootNodeName);
        return true;
    }

    // The integrity check's findings, then the loader's; the loader's list already begins with the
    // tree's, so those are not added again.
    std::vector<std::string> Problems() const {
        std::vector<std::string> all = fileProblems;
        all.insert(all.end(), loader->Problems().begin(), loader->Problems().end());
        return all;
    }

    // The history's damaged rows, each checked as an undo checks it before
    // use; recovery keeps no history, so only the check reports them.
    void AddHistoryProblems(std::vector<std::string>* problems) const {
        std::unique_ptr<geo2d::nodestore::SqliteChangeLog> log = geo2d::nodestore::SqliteChangeLog::Of(*store);
        if (!log->CheckRows(*problems)) problems->push_back(u8"the history cannot be read: " + log->LastError());
    }
};

// Zero takes the plural: 0 gives "0 objects", 1 gives "1 object".
std::string Count(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void ListProblems(const std::vector<std::string>& problems, std::string* report) {
    for (const std::string& problem : problems) *report += u8"  " + problem + "\n";
}

// Writes the placeable nodes of a reading into a new store, in tree order,
// in one batch.
class Recovery {
public:
    Recovery(const Reading& reading, SqliteNodeStore& out)
        : m_tree(*reading.tree), m_loader(*reading.loader), m_out(out),
          m_placed(reading.rows.nodes.size(), kNoNode) {}

    // The root goes first, since PlaceBelow and OrphansLayer both need its copy to hang things
    // under. Any failed write makes the whole batch roll back, so a half-copied tree is never
    // committed.
    bool Run() {
        if (!m_out.BeginBatch()) return false;
        bool ok = PlaceRoot();
        if (ok && m_loader.RootNode() != WorkspaceLoader::kNone) ok = PlaceBelow(m_loader.RootNode(), false);
        for (size_t detached : m_tree.Detached())
            if (ok) ok = PlaceBelow(detached, true);
        // Nodes outside the layer tree are no objects to place.
        if (m_tree.Top() != StoreTree::kNone) {
            // The layer tree is the root's node plus its objects, and the top node itself is not
            // counted. With 10 nodes from the top down and 6 objects below the root, 10 - 1 - 7
            // leaves 2 nodes outside the layer tree.
            const size_t inTree = m_loader.RootNode() == WorkspaceLoader::kNone ? 0 : m_loader.ObjectCount() + 1;
            m_nLeftOut += m_tree.Preorder(m_tree.Top()).size() - 1 - inTree;
        }
        return ok ? m_out.CommitBatch() : (m_out.RollbackBatch(), false);
    }

    std::string Summary() const {
        std::string text = Count(m_nKept, "object", "objects") + u8" kept in place, " +
                           Count(m_nOrphans, "object", "objects") + u8" placed under the layer \"" +
                           kOrphansLayerName + u8"\", " + Count(m_nLeftOut, "node", "nodes") +
                           u8" left out (no sound record of a layer or element)";
        if (m_nOrphans > 0 && m_strLayerType.empty())
            text += u8"; no layer type was found for the layer of orphans, so it stays hidden until one is";
        return text;
    }

private:
    // The root's node as it was when its record is sound, else a fresh one
    // as the host makes it.
    bool PlaceRoot() {
        const size_t root = m_loader.RootNode();
        const NodeId top = m_out.TopNode();
        const std::string* kind = root == WorkspaceLoader::kNone ? nullptr : m_loader.RecordValue(root, kValueKind);
        if (kind && *kind == "root") {
            m_nRoot = m_placed[root] = Copy(root, top);
            return m_nRoot != kNoNode;
        }
        m_nRoot = m_out.CreateSubNode(top, kRootNodeName);
        // The replacement stands in for the damaged root, so that its direct children still count
        // as in place instead of going to the layer of orphans.
        if (root != WorkspaceLoader::kNone) m_placed[root] = m_nRoot;
        return m_nRoot != kNoNode && m_out.SetAlias(m_nRoot, kRootNodeName) &&
               Record(m_nRoot, "root", GUID_LAYER_ROOT, kRootNodeName) && m_out.SetValue(m_nRoot, kValueId, "0");
    }

    bool Record(NodeId node, const char* kind, const std::string& type, const std::string& name) {
        return m_out.SetValue(node, kValueKind, kind) && m_out.SetValue(node, kValueType, type) &&
               m_out.SetValue(node, kValueObject, name) && m_out.SetValue(node, kValueDisplay, name) &&
               m_out.SetValue(node, kValueVisible, "1");
    }

    // The subtree below node in tree order (node itself too when detached):
    // under its own parent's copy when there is one that can hold it, else
    // under the layer of orphans.
    bool PlaceBelow(size_t node, bool includingNode) {
        std::vector<size_t> order = m_tree.Preorder(node);
        for (size_t i = includingNode ? 0 : 1; i < order.size(); ++i) {
            const size_t at = order[i];
            if (!m_loader.Placeable(at)) {
                ++m_nLeftOut;
                continue;
            }
            // A placeable record has its host:type, so the pointer is not null. Taken before
            // OrphansLayer can be called below, so that an orphan which is itself a layer can
            // supply the type.
            if (m_strLayerType.empty() && m_loader.IsLayer(at)) m_strLayerType = *m_loader.RecordValue(at, kValueType);
            const size_t parent = i == 0 ? StoreTree::kNone : m_tree.Parent(at);
            // The root is tested on its own because the loader sets the layer flag only in
            // CheckRecord, which the root does not go through. A parent that is an element fails
            // both tests, and its sub-nodes become orphans.
            const bool inPlace = parent != StoreTree::kNone && m_placed[parent] != kNoNode &&
                                 (m_loader.IsLayer(parent) || parent == m_loader.RootNode());
            NodeId under = inPlace ? m_placed[parent] : OrphansLayer();
            if (under == kNoNode) return false;
            ++(inPlace ? m_nKept : m_nOrphans);
            if ((m_placed[at] = Copy(at, under)) == kNoNode) return false;
        }
        return true;
    }

    // Made on first need and then reused, so a file without orphans gets no such layer. A failure
    // at any step resets the member to kNoNode, which makes PlaceBelow fail and Run roll back.
    NodeId OrphansLayer() {
        if (m_nOrphansLayer != kNoNode) return m_nOrphansLayer;
        m_nOrphansLayer = CreateFree(m_nRoot, kOrphansLayerName);
        if (m_nOrphansLayer == kNoNode || !m_out.SetAlias(m_nOrphansLayer, kOrphansLayerName) ||
            !Record(m_nOrphansLayer, "layer", m_strLayerType, kOrphansLayerName) ||
            !m_out.SetValue(m_nOrphansLayer, kValueId, std::to_string(FreeId())))
            m_nOrphansLayer = kNoNode;
        return m_nOrphansLayer;
    }

    // A short id no object of the file keeps, so that every recovered object
    // keeps its own.
    int FreeId() const {
        // Starting at 0 keeps the result at 1 or more, clear of the "0" given to a fresh root.
        // Unreadable ids count as -1 and drop out: "3", "12" and "x" give 13. Values of left-out
        // nodes are scanned too.
        int highest = 0;
        for (const auto& value : m_tree.Rows().values)
            if (value.name == kValueId) highest = std::max(highest, KeptId(value.value));
        return highest + 1;
    }

    // A sub-node named name, or the first free of "name#2", "name#3"...
    NodeId CreateFree(NodeId parent, const std::string& wanted) {
        const std::string name = geo2d::nodestore::IsValidNodeName(wanted) ? wanted : "_";
        return m_out.CreateSubNodeUnderFreeName(parent, name);
    }

    // Copies one node with its alias, its URL if it has one and all its named values, a module's
    // as well as the host's; sub-nodes are left to PlaceBelow. After a failed write the partial
    // node stays until Run rolls the batch back.
    NodeId Copy(size_t node, NodeId parent) {
        const auto& row = m_tree.Rows().nodes[node];
        NodeId made = CreateFree(parent, row.name);
        if (made == kNoNode || !m_out.SetAlias(made, row.alias)) return kNoNode;
        if (row.hasUrl && !m_out.SetOwnUrl(made, false, row.url)) return kNoNode;
        const auto& values = m_tree.Rows().values;
        for (const size_t* it = m_tree.ValuesBegin(node); it != m_tree.ValuesEnd(node); ++it)
            if (!values[*it].name.empty() && !m_out.SetValue(made, values[*it].name, values[*it].value)) return kNoNode;
        return made;
    }

    const StoreTree& m_tree;
    const WorkspaceLoader& m_loader;
    SqliteNodeStore& m_out;
    // The copy of each node of the file, or kNoNode.
    std::vector<NodeId> m_placed;
    NodeId m_nRoot = kNoNode;
    NodeId m_nOrphansLayer = kNoNode;
    std::string m_strLayerType;
    // m_nOrphans counts only nodes put directly under the layer of orphans; what follows them
    // under their own copies is in m_nKept.
    size_t m_nKept = 0, m_nOrphans = 0, m_nLeftOut = 0;
};

// Writes what reading can place into a new workspace at to: filled under a
// name of its own and given its name once whole. False with the reason in
// report, to then left absent.
bool WriteRecovery(const Reading& reading, const std::string& to, std::string* summary, std::string* report,
                   const SystemText& systemText) {
    geo2d::nodestore::NewWorkspaceFile made(to);
    std::string error;
    SqliteNodeStore* out = made.Begin(error);
    if (!out) {
        *report += InMessage(systemText, error) + "\n";
        return false;
    }
    Recovery recovery(reading, *out);
    if (recovery.Run()) error = made.Finish();
    else error = out->LastError();
    if (!error.empty()) {
        *report += u8"cannot write the recovered workspace \"" + InMessage(systemText, to) + u8"\": " +
                   InMessage(systemText, error) + "\n";
        return false;
    }
    *summary = recovery.Summary();
    return true;
}

}  // namespace

bool CheckWorkspaceFile(const std::string& path, std::string* report, const SystemText& systemText) {
    Reading reading;
    if (!reading.Read(path, report, systemText)) return false;
    std::vector<std::string> problems = reading.Problems();
    reading.AddHistoryProblems(&problems);
    if (problems.empty()) {
        *report += u8"the workspace \"" + InMessage(systemText, path) + u8"\" is sound: " +
                   Count(reading.loader->ObjectCount(), "object", "objects") + u8" below the layer root\n";
        return true;
    }
    *report += u8"the workspace \"" + InMessage(systemText, path) + u8"\" has " + Count(problems.size(), "problem", "problems") + ":\n";
    ListProblems(problems, report);
    return false;
}

bool RecoverWorkspaceFile(const std::string& from, const std::string& to, std::string* report,
                          const SystemText& systemText) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::u8path(to), ignored)) {
        *report += u8"cannot recover into \"" + InMessage(systemText, to) + u8"\": the file exists already (recovery writes a new file)\n";
        return false;
    }
    Reading reading;
    if (!reading.Read(from, report, systemText)) return false;
    const std::vector<std::string> problems = reading.Problems();
    if (!problems.empty()) {
        *report += u8"the workspace \"" + InMessage(systemText, from) + u8"\" has " + Count(problems.size(), "problem", "problems") + ":\n";
        ListProblems(problems, report);
    }
    std::string summary;
    if (!WriteRecovery(reading, to, &summary, report, systemText)) return false;
    *report += u8"recovered \"" + InMessage(systemText, from) + u8"\" into \"" + InMessage(systemText, to) + u8"\": " + summary + "\n";
    return true;
}

}  // namespace geo2d::host
