// The host's records checked from the rows of the store, before anything is
// built from them; see WorkspaceLoader in WorkspaceRecord.h. Apart from the
// building, which needs the host framework and lives in WorkspaceRecord.cpp.
#include "WorkspaceRecord.h"

#include <string_view>
#include <utility>

namespace geo2d::host {

const char* const kValueKind = "host:kind";
const char* const kValueType = "host:type";
const char* const kValueObject = "host:object";
const char* const kValueDisplay = "host:display";
const char* const kValueVisible = "host:visible";
const char* const kValueId = "host:id";
const char* const kRootNodeName = "二维图层";

namespace {

std::string Quoted(const std::string* text) { return text ? geo2d::nodestore::QuoteBytes(*text) : "none"; }

}  // namespace

// At most 9 digits, so that it fits an int; read here rather than by stoi,
// once per object of a workspace being opened.
int KeptId(const std::string& id) {
    if (id.empty() || id.size() > 9) return -1;
    int kept = 0;
    for (char digit : id) {
        if (digit < '0' || digit > '9') return -1;
        kept = kept * 10 + (digit - '0');
    }
    return kept;
}

WorkspaceLoader::WorkspaceLoader(const geo2d::nodestore::StoreTree& tree, const std::string& rootName)
    : m_tree(tree), m_problems(tree.Problems()), m_records(tree.Rows().nodes.size()) {
    if (tree.Top() != kNone) m_nRoot = tree.FindSubNode(tree.Top(), rootName);
    CheckRoot();
    if (m_nRoot != kNone) {
        m_order = tree.Preorder(m_nRoot);
        for (size_t i = 1; i < m_order.size(); ++i) CheckRecord(m_order[i], tree.Parent(m_order[i]));
    }
    // What --recover places under the layer of orphans.
    for (size_t detached : tree.Detached()) {
        std::vector<size_t> below = tree.Preorder(detached);
        CheckRecord(detached, kNone);
        for (size_t i = 1; i < below.size(); ++i) CheckRecord(below[i], tree.Parent(below[i]));
    }
}

// A store with nothing but its top node is a fresh workspace; with more and
// no root's node, the root's node is gone and the rest cannot be placed.
void WorkspaceLoader::CheckRoot() {
    const size_t top = m_tree.Top();
    if (top == kNone) return;
    if (m_nRoot == kNone) {
        if (m_tree.Rows().nodes.size() > 1)
            m_problems.push_back("the layer root's node is not under the top node, though the store holds " +
                                 std::to_string(m_tree.Rows().nodes.size() - 1) + " other nodes");
        return;
    }
    ReadRecord(m_nRoot);
    const std::string* kind = m_records[m_nRoot].kind;
    if (!kind || *kind != "root")
        m_problems.push_back(Where(m_nRoot) + ": its host:kind is " + Quoted(kind) + ", not \"root\"");
}

std::string WorkspaceLoader::Where(size_t node) const {
    return m_tree.Describe(node) + " at " + geo2d::nodestore::QuoteBytes(m_tree.PathOf(node));
}

void WorkspaceLoader::ReadRecord(size_t node) {
    // The names measured once: this runs for every value of every object.
    using Field = const std::string* HostRecord::*;
    static const std::pair<std::string_view, Field> kFields[] = {
        {kValueKind, &HostRecord::kind},       {kValueType, &HostRecord::type},
        {kValueObject, &HostRecord::object},   {kValueDisplay, &HostRecord::display},
        {kValueVisible, &HostRecord::visible}, {kValueId, &HostRecord::id}};
    HostRecord& record = m_records[node];
    const auto& values = m_tree.Rows().values;
    for (const size_t* it = m_tree.ValuesBegin(node); it != m_tree.ValuesEnd(node); ++it) {
        const std::string_view name = values[*it].name;
        if (name.compare(0, 5, "host:") != 0) continue;
        for (const auto& field : kFields)
            if (name == field.first) {
                record.*field.second = &values[*it].value;
                break;
            }
    }
}

// The record of a layer or element below the root's node or a detached node
// (parent: the position of its parent's node, checked before it; kNone for a
// detached node).
void WorkspaceLoader::CheckRecord(size_t node, size_t parent) {
    ReadRecord(node);
    HostRecord& record = m_records[node];
    const size_t before = m_problems.size();
    auto problem = [&](const std::string& what) { m_problems.push_back(Where(node) + ": " + what); };
    if (!record.kind) problem("it has no host:kind");
    else if (*record.kind != "layer" && *record.kind != "element")
        problem("its host:kind is " + Quoted(record.kind) + ", neither \"layer\" nor \"element\"");
    const std::pair<const char*, const std::string*> needed[] = {
        {kValueType, record.type}, {kValueObject, record.object}, {kValueDisplay, record.display},
        {kValueVisible, record.visible}};
    for (const auto& value : needed)
        if (!value.second) problem(std::string("it has no ") + value.first);
    if (record.visible && *record.visible != "0" && *record.visible != "1")
        problem("its host:visible is " + Quoted(record.visible) + ", neither \"0\" nor \"1\"");
    record.keptId = record.id ? KeptId(*record.id) : -1;
    if (record.id && record.keptId < 0) problem("its host:id " + Quoted(record.id) + " is not a short id");
    record.layer = record.kind && *record.kind == "layer";
    // Where it sits is no fault of its own: below an element it can still
    // be recovered elsewhere.
    record.sound = m_problems.size() == before;
    if (parent != kNone && m_records[parent].kind && *m_records[parent].kind == "element")
        problem("it is below an element, and elements hold no sub-nodes");
}

const std::string* WorkspaceLoader::RecordValue(size_t node, const char* key) const {
    const HostRecord& record = m_records[node];
    const std::string key_(key);
    if (key_ == kValueKind) return record.kind;
    if (key_ == kValueType) return record.type;
    if (key_ == kValueObject) return record.object;
    if (key_ == kValueDisplay) return record.display;
    if (key_ == kValueVisible) return record.visible;
    if (key_ == kValueId) return record.id;
    return nullptr;
}

}  // namespace geo2d::host
