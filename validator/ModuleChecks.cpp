// The checks of geo2d-validate; see ModuleChecks.h. Each check body runs in
// a child process on a host of its own (the shell's host with only the
// module under test loaded), drives the module's types through the
// library's menus with scripted answers, and reports findings line by line
// to the parent, so that what it found before a crash is kept.
#include "ModuleChecks.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <system_error>

#include "ChildProcess.h"
#include "HostBoundary.h"
#include "MenuCommands.h"
#include "ModuleFile.h"
#include "ModuleFileCheck.h"
#include "ShellSystem.h"
#include "SystemLibrary.h"
#include "WorkspaceHost.h"
#include "TextCodec.h"
#include "TreePrinter.h"
#include "NodeBinder.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DModule.h"
#include "platform/mfc/ModalSeam.h"
#include "resources/resource.h"

namespace geo2d::validate {
namespace {

using geo2d::mfc::DialogAction;
using geo2d::host::MenuCommands;
using geo2d::host::RegisteredType;
using geo2d::host::WorkspaceHost;

const int kTimeoutSeconds = 120;
const char kField = '\x1f';
const char kRecord = '\x1e';

// ---------------------------------------------------------------- reporting

bool LooksUtf8(const std::string& text);
bool IsCp936(const std::string& text);

// A type's name for a finding: its CP936 shown in UTF-8, or, when the module
// handed UTF-8 bytes, those bytes as they are.
std::string Shown(const std::string& name) {
    return LooksUtf8(name) && !IsCp936(name) ? name : geo2d::shell::ToUtf8(name);
}

// What a child tells its parent: 'T' the type it turns to now (so that a
// crash can be laid at its door), 'F' a finding, 'D' that the check's work
// is done (what fails after it fails at exit: the module's, not a type's),
// 'Y' a type the module registered.
class Reporter {
public:
    explicit Reporter(int fd) : m_fd(fd) {}
    void Turn(const RegisteredType& type) { Send('T', type.name, type.guid, ""); }
    void Done() { Send('D', "", "", ""); }
    // One of the module's types, as registration found it.
    void Registered(const RegisteredType& type) { Send('Y', type.name, type.guid, ""); }
    void Find(const RegisteredType* type, const std::string& message) {
        Send('F', type ? type->name : "", type ? type->guid : "", message);
    }

private:
    void Send(char kind, const std::string& name, const std::string& guid, const std::string& message) {
        WriteReport(m_fd, std::string(1, kind) + Shown(name) + kField + guid + kField + message + kRecord);
    }
    int m_fd;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Files the child's findings into result; answers how many types it
// reported as registered.
size_t Collect(const ChildOutcome& outcome, CheckResult& result) {
    Finding current;
    size_t registered = 0;
    for (const std::string& record : Split(outcome.report, kRecord)) {
        if (record.empty()) continue;
        std::vector<std::string> fields = Split(record.substr(1), kField);
        if (fields.size() != 3) continue;
        Finding finding{fields[0], fields[1], fields[2]};
        if (record[0] == 'T' || record[0] == 'D')
            current = finding;
        else if (record[0] == 'Y')
            ++registered;
        else
            result.findings.push_back(finding);
    }
    if (!outcome.exited || outcome.status != 0)
        result.findings.push_back({current.type, current.guid, u8"the check did not end cleanly: " + DescribeAbnormalEnd(outcome)});
    return registered;
}

// ---------------------------------------------------------------- the host

std::string FileName(const std::string& path) { return geo2d::host::system::FileNameOf(path); }

// The module's own types, as the host registered them.
std::vector<RegisteredType> TypesOf(const WorkspaceHost& host, const std::string& module) {
    std::vector<RegisteredType> types;
    for (const RegisteredType& type : host.Modules().Types())
        if (type.module == module) types.push_back(type);
    return types;
}

std::string Value(VESK::PluginBase* object, const char* name) {
    CString value;
    if (CPxNode* node = BoundNodeOf(object)) node->GetValue(name, value);
    return value.str();
}

std::string Alias(VESK::PluginBase* object) {
    CString alias;
    if (CPxNode* node = BoundNodeOf(object)) node->GetAliasName(alias);
    return alias.str();
}

std::string NodePath(VESK::PluginBase* object) {
    CString path;
    if (CPxNode* node = BoundNodeOf(object)) node->GetPxPath(path);
    return path.str();
}

bool NodeExists(const std::string& path) {
    CPxNode node;
    return node.OpenPath("_PxWorkSpace", path.c_str()) > 0;
}

// The values that belong to the library and the host: a module's hook must
// leave them as they are.
std::string ReservedValues(VESK::PluginBase* object) {
    std::string values = Value(object, geo2d::module::kValueState) + "|" + Value(object, geo2d::module::kValueCheckChange);
    for (const char* name : {"host:kind", "host:type", "host:object", "host:display", "host:visible", "host:id"})
        values += std::string("|") + Value(object, name);
    return values;
}

// ---------------------------------------------------------------- answers

// AsIs: an item that opens no dialog of the library's. OwnOk, OwnCancel: a
// module's hook, its own dialogs answered OK (Yes) or cancelled (No).
enum class Path { AsIs, Ok, Cancel, Escape, CloseBox, OkWithoutType, OkWithoutName, Yes, No, OwnOk, OwnCancel };

std::string PathName(Path path) {
    switch (path) {
    case Path::AsIs: return u8"as it comes";
    case Path::Ok: return u8"OK";
    case Path::Cancel: return u8"Cancel";
    case Path::Escape: return u8"Esc";
    case Path::CloseBox: return u8"the close box";
    case Path::OkWithoutType: return u8"OK without a type (refused)";
    case Path::OkWithoutName: return u8"OK without a name (refused)";
    case Path::Yes: return u8"Yes";
    case Path::No: return u8"No";
    case Path::OwnOk: return u8"its own dialogs answered OK";
    case Path::OwnCancel: return u8"its own dialogs cancelled";
    }
    return std::string();
}

// Answers the library's three dialogs and its two kinds of message box the
// way the path says; anything else opened is unexpected, unless the module's
// own hooks run (they may have dialogs of their own, answered as the path
// says).
class PathAnswerer : public geo2d::mfc::ModalAnswerer {
public:
    PathAnswerer() : m_previous(geo2d::mfc::SetModalAnswerer(this)) {}
    ~PathAnswerer() override { geo2d::mfc::SetModalAnswerer(m_previous); }
    PathAnswerer(const PathAnswerer&) = delete;
    PathAnswerer& operator=(const PathAnswerer&) = delete;

    void Begin(Path path, const std::string& typeName, bool lenient) {
        m_path = path;
        m_typeName = typeName;
        m_bLenient = lenient;
        unexpected.clear();
        rows.clear();
        refusals = 0;
        typeListed = false;
    }

    void RunDialog(geo2d::mfc::RunningDialog& dialog) override {
        UINT id = dialog.TemplateId();
        if (id == IDD_ADDCONTAINER_DIALOG || id == IDD_ADDELEMENT_DIALOG)
            RunAdd(dialog);
        else if (id == IDD_CHANGENAME_DIALOG)
            RunRename(dialog);
        else {
            if (!m_bLenient) unexpected.push_back(u8"a dialog \"" + geo2d::shell::ToUtf8(dialog.View().caption) + "\"");
            if (m_bLenient && m_path == Path::OwnOk) dialog.Perform(DialogAction::Ok());
            if (!dialog.HasEnded()) dialog.Perform(DialogAction::Cancel());
        }
    }

    int AnswerMessageBox(const geo2d::mfc::MessageBoxRequest& request) override {
        if (request.caption == "提示!") {
            ++refusals;
            return IDOK;
        }
        if (request.text == "确实要删除吗？") return m_path == Path::Yes ? IDYES : IDNO;
        if (!m_bLenient)
            unexpected.push_back(u8"a message box \"" + geo2d::shell::ToUtf8(request.caption) + u8"\": \"" +
                                 geo2d::shell::ToUtf8(request.text) + "\"");
        // The first button a box offers is its OK or Yes.
        if (m_bLenient && m_path == Path::OwnOk) return geo2d::mfc::OfferedAnswers(request.flags).front();
        return geo2d::mfc::NoChangeAnswer(request.flags);
    }

    static const std::string kNewName;
    std::vector<std::string> unexpected;  // UTF-8 descriptions
    std::vector<std::vector<std::string>> rows;  // the last type list shown
    int refusals = 0;
    bool typeListed = false;

private:
    void RunAdd(geo2d::mfc::RunningDialog& dialog) {
        const geo2d::mfc::DialogView view = dialog.View();
        int row = -1;
        if (const geo2d::mfc::ControlView* list = view.First(geo2d::mfc::ControlKind::ListView)) {
            rows = list->list.rows;
            for (size_t r = 0; r < rows.size() && row < 0; ++r)
                if (!rows[r].empty() && rows[r][0] == m_typeName) row = static_cast<int>(r);
        }
        typeListed = row >= 0;
        switch (m_path) {
        case Path::Ok:
            if (row < 0) break;
            dialog.Perform(DialogAction::ClickRow(row));
            dialog.Perform(DialogAction::Type(kNewName));
            dialog.Perform(DialogAction::Ok());
            break;
        case Path::OkWithoutType:
            dialog.Perform(DialogAction::Type(kNewName));
            dialog.Perform(DialogAction::Ok());
            break;
        case Path::OkWithoutName:
            if (row >= 0) dialog.Perform(DialogAction::ClickRow(row));
            dialog.Perform(DialogAction::Ok());
            break;
        default: break;
        }
        End(dialog);
    }

    void RunRename(geo2d::mfc::RunningDialog& dialog) {
        if (m_path == Path::Ok) {
            dialog.Perform(DialogAction::Clear());
            dialog.Perform(DialogAction::Type(kNewName));
            dialog.Perform(DialogAction::Ok());
        }
        End(dialog);
    }

    // Whatever the path left open ends the way it names (Cancel by default).
    void End(geo2d::mfc::RunningDialog& dialog) {
        if (dialog.HasEnded()) return;
        if (m_path == Path::Escape)
            dialog.Perform(DialogAction::Escape());
        else if (m_path == Path::CloseBox)
            dialog.Perform(DialogAction::CloseBox());
        else
            dialog.Perform(DialogAction::Cancel());
    }

    geo2d::mfc::ModalAnswerer* m_previous;
    Path m_path = Path::AsIs;
    std::string m_typeName;
    bool m_bLenient = false;
};

const std::string PathAnswerer::kNewName = "validated";

// ---------------------------------------------------------------- the tree

// A host with the module under test alone, its types, an answerer, and the
// objects made of each type.
struct Bench {
    WorkspaceHost host;
    std::vector<RegisteredType> types;
    PathAnswerer answerer;
    std::string error;

    bool Open(const std::string& path, const std::string& workspace = std::string()) {
        geo2d::host::HostOptions options;
        options.inMemory = workspace.empty();
        options.workspacePath = workspace;
        options.modules = {path};
        options.systemText = geo2d::shell::ToCp936OrEscaped;
        if (!host.Open(options, &error)) {
            error = geo2d::shell::ToUtf8(error);
            return false;
        }
        types = TypesOf(host, FileName(path));
        return true;
    }

    // Adds an object of the type under parent through the parent's own menu
    // item; null when none was added (the finding is the caller's).
    VESK::PluginBase* Add(VESK::Container* parent, const RegisteredType& type) {
        const std::string& item = parent == host.Root() ? FUNC_CREATE_DATA_LAYER : type.layer ? FUNC_ADD_LAYER : FUNC_ADD_NODE;
        size_t before = type.layer ? parent->getChildCount() : parent->getElementCount();
        answerer.Begin(Path::Ok, type.name, false);
        parent->onExecute(item, 0, 0);
        size_t after = type.layer ? parent->getChildCount() : parent->getElementCount();
        if (after != before + 1) return nullptr;
        VESK::PluginBase* made = type.layer ? static_cast<VESK::PluginBase*>(parent->getChild(after - 1))
                                            : static_cast<VESK::PluginBase*>(parent->getElement(after - 1));
        return made->getGUID() == type.guid ? made : nullptr;
    }

    // The type names a layer's add dialog lists.
    std::vector<std::vector<std::string>> Listed(VESK::Container* layer, bool layers) {
        answerer.Begin(Path::Cancel, std::string(), false);
        layer->onExecute(layer == host.Root() ? FUNC_CREATE_DATA_LAYER : layers ? FUNC_ADD_LAYER : FUNC_ADD_NODE, 0, 0);
        return answerer.rows;
    }
};

bool Lists(const std::vector<std::vector<std::string>>& rows, const RegisteredType& type) {
    for (const auto& row : rows)
        if (!row.empty() && row[0] == type.name) return true;
    return false;
}

// A layer of a type whose add-element dialog lists the element type, made
// under the root; null when no layer type of the module admits it.
VESK::Container* LayerAdmitting(Bench& bench, const RegisteredType& element) {
    for (const RegisteredType& type : bench.types) {
        if (!type.layer) continue;
        auto* layer = dynamic_cast<VESK::Container*>(bench.Add(bench.host.Root(), type));
        if (layer && Lists(bench.Listed(layer, false), element)) return layer;
    }
    return nullptr;
}

// One object of the type, under the root or under a layer that admits it.
VESK::PluginBase* MakeObject(Bench& bench, const RegisteredType& type, Reporter& reporter) {
    if (type.layer) {
        VESK::PluginBase* layer = bench.Add(bench.host.Root(), type);
        if (!layer) reporter.Find(&type, u8"\"创建数据层\" on the root made no layer of the type");
        return layer;
    }
    VESK::Container* layer = LayerAdmitting(bench, type);
    if (!layer) {
        reporter.Find(&type, u8"no layer type of the module lists it in its \"添加节点\" dialog, so it cannot be created");
        return nullptr;
    }
    VESK::PluginBase* element = bench.Add(layer, type);
    if (!element) reporter.Find(&type, u8"\"添加节点\" made no element of the type");
    return element;
}

// ---------------------------------------------------------------- checks

bool LooksUtf8(const std::string& text) {
    bool multibyte = false;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        multibyte = multibyte || length == 3;
        i += length;
    }
    return multibyte;
}

bool IsCp936(const std::string& text) {
    std::string back, why;
    return geo2d::shell::ToCp936(geo2d::shell::ToUtf8(text), &back, &why) && back == text;
}

void CheckLoads(const std::string& path, int level, Reporter& reporter) {
    int times = level >= 2 ? 10 : 1;
    for (int i = 0; i < times; ++i) {
        std::string why;
        void* handle = OpenModule(path, &why);
        if (!handle) {
            reporter.Find(nullptr, u8"load " + std::to_string(i + 1) + u8" failed: " + why);
            return;
        }
        if (!CloseModule(handle, &why)) {
            reporter.Find(nullptr, u8"unload " + std::to_string(i + 1) + u8" failed: " + why);
            return;
        }
    }
}

void CheckVersion(const std::string& path, Reporter& reporter) {
    std::string why;
    void* handle = OpenModule(path, &why);
    if (!handle) return reporter.Find(nullptr, u8"it does not load");
    auto version = reinterpret_cast<int (*)()>(ModuleEntry(handle, "geo2d_module_api_version"));
    if (!version) return reporter.Find(nullptr, u8"it exports no geo2d_module_api_version, so no host can tell its version");
    int answer = version();
    if (answer != GEO2D_LAYER_TREE_API_VERSION)
        reporter.Find(nullptr, u8"it was built for the layer tree API version " + std::to_string(answer) +
                                   u8"; this package speaks version " + std::to_string(GEO2D_LAYER_TREE_API_VERSION));
}

void CheckExports(const std::string& path, Reporter& reporter) {
    std::string why;
    void* handle = OpenModule(path, &why);
    if (!handle) return reporter.Find(nullptr, u8"it does not load");
    for (const char* entry : {"geo2d_module_api_version", "geo2d_module_attach", "geo2d_module_detach"})
        if (!ModuleEntry(handle, entry)) reporter.Find(nullptr, u8"it does not export " + std::string(entry));
}

void CheckRegisters(const std::string& path, Reporter& reporter) {
    Bench bench;
    if (!bench.Open(path)) return reporter.Find(nullptr, bench.error);
    if (bench.types.empty()) reporter.Find(nullptr, u8"it registers no type");
    for (const RegisteredType& type : bench.types) reporter.Registered(type);
}

// The element types a layer of this type lists must show as registered.
void CheckElementRows(Bench& bench, const RegisteredType& layerType, Reporter& reporter) {
    auto* layer = dynamic_cast<VESK::Container*>(bench.Add(bench.host.Root(), layerType));
    if (!layer) return;
    for (const auto& row : bench.Listed(layer, false))
        for (const RegisteredType& element : bench.types)
            if (!element.layer && !row.empty() && row[0] == element.name &&
                (row.size() < 2 || row[1] != element.description))
                reporter.Find(&element, u8"\"添加节点\" on a layer of " + Shown(layerType.name) +
                                            u8" does not show its description whole");
}

void CheckNames(const std::string& path, Reporter& reporter) {
    Bench bench;
    if (!bench.Open(path)) return reporter.Find(nullptr, bench.error);
    auto layerRows = bench.Listed(bench.host.Root(), true);
    for (const RegisteredType& type : bench.types) {
        reporter.Turn(type);
        for (const std::string* text : {&type.name, &type.description}) {
            const char* which = text == &type.name ? u8"name" : u8"description";
            if (text->empty() && text == &type.name) reporter.Find(&type, u8"its name is empty: the add dialogs list nothing for it");
            else if (LooksUtf8(*text))
                reporter.Find(&type, u8"its " + std::string(which) + u8" is UTF-8 bytes, not code page 936: was the module "
                                                                      u8"built without the CP936 execution character set?");
            else if (!IsCp936(*text)) reporter.Find(&type, u8"its " + std::string(which) + u8" is not code page 936 text");
        }
        if (!type.layer) continue;
        bool whole = false;
        for (const auto& row : layerRows)
            whole = whole || (row.size() >= 2 && row[0] == type.name && row[1] == type.description);
        if (!whole) reporter.Find(&type, u8"\"创建数据层\" on the root does not show its name and description whole");
        CheckElementRows(bench, type, reporter);
    }
}

// The checks below run one type each, in a child of its own: a crash or a
// block lost at exit is then that type's.
void CheckCreates(const std::string& path, size_t index, Reporter& reporter) {
    Bench bench;
    if (!bench.Open(path)) return reporter.Find(nullptr, bench.error);
    if (index >= bench.types.size()) return;
    const RegisteredType& type = bench.types[index];
    reporter.Turn(type);
    if (!MakeObject(bench, type, reporter)) return;
    // Under a layer of each type, if its dialog lists the type.
    const char* item = type.layer ? u8"添加图层" : u8"添加节点";
    for (const RegisteredType& parentType : bench.types) {
        if (!parentType.layer) continue;
        auto* parent = dynamic_cast<VESK::Container*>(bench.Add(bench.host.Root(), parentType));
        if (!parent || !Lists(bench.Listed(parent, type.layer), type)) continue;
        if (!bench.Add(parent, type))
            reporter.Find(&type, u8"a layer of " + Shown(parentType.name) + u8" lists it under \"" + item +
                                     u8"\" but made none");
    }
}

bool IsDeletion(const std::string& caption) { return caption == FUNC_DEL_LAYER || caption == FUNC_DEL_NODE; }
bool IsHook(const std::string& caption) {
    return caption == FUNC_RELT_DATA || caption == FUNC_DEL_RELT ||
           (caption != FUNC_LAYER_OPEN && caption != FUNC_LAYER_CLOSE && caption != FUNC_SET_ACTIVE &&
            caption != FUNC_ADD_LAYER && caption != FUNC_ADD_NODE && caption != FUNC_RENAME && !IsDeletion(caption));
}

// The paths a menu item is run on, by its caption.
std::vector<Path> PathsOf(const std::string& caption, int level) {
    if (caption == FUNC_ADD_LAYER || caption == FUNC_ADD_NODE) {
        if (level < 3) return {Path::Ok, Path::Cancel};
        return {Path::Ok, Path::Cancel, Path::Escape, Path::CloseBox, Path::OkWithoutType, Path::OkWithoutName};
    }
    if (caption == FUNC_RENAME) {
        if (level < 3) return {Path::Ok, Path::Cancel};
        return {Path::Ok, Path::Cancel, Path::Escape, Path::CloseBox};
    }
    if (caption == FUNC_DEL_LAYER || caption == FUNC_DEL_NODE) return {Path::No, Path::Yes};
    if (IsHook(caption)) return {Path::OwnCancel, Path::OwnOk};
    return {Path::AsIs};
}

bool StillThere(VESK::Container* parent, VESK::PluginBase* object) {
    for (size_t i = 0; i < parent->getChildCount(); ++i)
        if (parent->getChild(i) == object) return true;
    for (size_t i = 0; i < parent->getElementCount(); ++i)
        if (parent->getElement(i) == object) return true;
    return false;
}

VESK::Container* ParentOf(VESK::PluginBase* object) {
    if (auto* layer = dynamic_cast<VESK::Container*>(object)) return layer->getParent();
    if (auto* element = dynamic_cast<VESK::Element*>(object)) return element->getParentContainer();
    return nullptr;
}

size_t Children(VESK::PluginBase* object) {
    auto* layer = dynamic_cast<VESK::Container*>(object);
    return layer ? layer->getChildCount() + layer->getElementCount() : 0;
}

// What an object showed before an item ran, to compare with after.
struct Before {
    VESK::Container* parent;
    std::string alias, reserved, node;
    size_t children;
};

Before Take(VESK::PluginBase* object) {
    return {ParentOf(object), Alias(object), ReservedValues(object), NodePath(object), Children(object)};
}

// The object's own node after an item that kept the object, against what
// the guide says the item does.
void JudgeKept(Bench& bench, const RegisteredType& type, VESK::PluginBase* object, const std::string& caption, Path path,
               const Before& before, const std::string& what, Reporter& reporter) {
    const std::string state = Value(object, geo2d::module::kValueState);
    if (caption == FUNC_LAYER_OPEN && state != "visible") reporter.Find(&type, what + u8" did not write STATE \"visible\"");
    if (caption == FUNC_LAYER_CLOSE && state != "unvisible")
        reporter.Find(&type, what + u8" did not write STATE \"unvisible\"");
    if (caption == FUNC_RENAME && Alias(object) != (path == Path::Ok ? PathAnswerer::kNewName : before.alias))
        reporter.Find(&type, what + u8" left the alias \"" + geo2d::shell::ToUtf8(Alias(object)) + "\"");
    if (IsHook(caption) && ReservedValues(object) != before.reserved)
        reporter.Find(&type, what + u8" changed values reserved for the library and the host (STATE, CheckChange, host:)");
    if (caption != FUNC_ADD_LAYER && caption != FUNC_ADD_NODE) return;
    bool added = path == Path::Ok && bench.answerer.typeListed;
    if (Children(object) != before.children + (added ? 1 : 0)) reporter.Find(&type, what + u8" did not add what it should");
    bool refusal = path == Path::OkWithoutType || path == Path::OkWithoutName;
    if (refusal && !bench.answerer.rows.empty() && bench.answerer.refusals == 0)
        reporter.Find(&type, what + u8" was not refused with a message");
}

// Runs one menu item on one path and judges what it did. False when the
// object is gone or an exception came: nothing more is run on it.
bool RunItem(Bench& bench, const RegisteredType& type, VESK::PluginBase* object, const std::string& caption, Path path,
             Reporter& reporter) {
    const std::string what = u8"\"" + geo2d::shell::ToUtf8(caption) + u8"\" (" + PathName(path) + ")";
    const Before before = Take(object);
    bench.answerer.Begin(path, type.name, IsHook(caption));
    try {
        object->onExecute(caption, 0, 0);
    } catch (...) {
        reporter.Find(&type, what + u8": " + geo2d::shell::ToUtf8(geo2d::host::DescribeCurrentException()) + u8" came out of onExecute");
        return false;
    }
    for (const std::string& unexpected : bench.answerer.unexpected) reporter.Find(&type, what + u8" opened " + unexpected);
    bool deleted = IsDeletion(caption) && path == Path::Yes;
    // The object may be gone: only the saved parent is looked at.
    if (!before.parent || !StillThere(before.parent, object)) {
        if (!deleted) reporter.Find(&type, what + u8" removed the object: only the delete items may");
        else if (!before.node.empty() && NodeExists(before.node))
            reporter.Find(&type, what + u8" left the object's node in the store");
        return false;
    }
    if (deleted) reporter.Find(&type, what + u8" left the object in the tree");
    JudgeKept(bench, type, object, caption, path, before, what, reporter);
    return true;
}

// Every item of the object's menu on every path, the delete items last.
void RunMenu(Bench& bench, const RegisteredType& type, VESK::PluginBase* object, int level, bool deletionsToo,
             Reporter& reporter) {
    std::vector<std::string> items = MenuCommands(object);
    std::stable_partition(items.begin(), items.end(), [](const std::string& item) { return !IsDeletion(item); });
    for (const std::string& caption : items) {
        if (IsDeletion(caption) && !deletionsToo) continue;
        for (Path path : PathsOf(caption, level))
            if (!RunItem(bench, type, object, caption, path, reporter)) return;
    }
}

// "删除所有数据层" on the root, answered Yes, with the type's objects in the
// tree: every layer goes, and every node under the root's.
void ClearRoot(Bench& bench, const RegisteredType& type, Reporter& reporter) {
    VESK::Container* root = bench.host.Root();
    bench.answerer.Begin(Path::Yes, std::string(), false);
    try {
        root->onExecute(FUNC_DEL_ALL_LAYERS, 0, 0);
    } catch (...) {
        return reporter.Find(&type, u8"\"删除所有数据层\" on the root: " + geo2d::shell::ToUtf8(geo2d::host::DescribeCurrentException()) +
                                        u8" came out of onExecute");
    }
    CPxNode* node = BoundNodeOf(root);
    if (root->getChildCount() != 0 || (node && node->GetSubNodeNum(1) != 0))
        reporter.Find(&type, u8"\"删除所有数据层\" on the root left layers or nodes behind");
}

void CheckMenus(const std::string& path, int level, bool deletionsToo, size_t index, Reporter& reporter) {
    Bench bench;
    if (!bench.Open(path)) return reporter.Find(nullptr, bench.error);
    if (index >= bench.types.size()) return;
    const RegisteredType& type = bench.types[index];
    reporter.Turn(type);
    if (VESK::PluginBase* object = MakeObject(bench, type, reporter))
        RunMenu(bench, type, object, deletionsToo ? level : 2, deletionsToo, reporter);
    if (deletionsToo) ClearRoot(bench, type, reporter);
}

// A folder of its own under the system's temporary folder, made here;
// empty when none can be made.
std::filesystem::path ScratchFolder() {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path folder = temporary / ("geo2d-validate-" + std::to_string(seed()));
        if (std::filesystem::create_directory(folder, error)) return folder;
    }
    return {};
}

void CheckReopen(const std::string& path, Reporter& reporter) {
    const std::filesystem::path folder = ScratchFolder();
    if (folder.empty()) return reporter.Find(nullptr, u8"no temporary folder for the workspace");
    // The host core takes paths as UTF-8.
    std::string workspace = (folder / "w.geo2d").u8string();
    std::string before, after;
    {
        Bench bench;
        if (!bench.Open(path, workspace)) return reporter.Find(nullptr, bench.error);
        for (const RegisteredType& type : bench.types) {
            reporter.Turn(type);
            bench.host.BeginCommand();
            VESK::PluginBase* object = MakeObject(bench, type, reporter);
            if (object) object->onExecute(type.layer ? FUNC_LAYER_CLOSE : FUNC_ELM_CLOSE, 0, 0);
            std::string error;
            if (!bench.host.EndCommand(&error)) reporter.Find(&type, geo2d::shell::ToUtf8(error));
        }
        before = geo2d::shell::DrawTree(bench.host.Root(), bench.host.Index());
    }
    Bench reopened;
    if (!reopened.Open(path, workspace)) return reporter.Find(nullptr, u8"reopening failed: " + reopened.error);
    after = geo2d::shell::DrawTree(reopened.host.Root(), reopened.host.Index());
    if (after != before) reporter.Find(nullptr, u8"the reopened tree differs:\n" + before + u8"reopened as:\n" + after);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A check of the module as a whole runs in one child; a check of each type
// runs in one child per type, given the type's index.
struct CheckPlan {
    const char* id;
    const char* title;
    int level;
    bool gate;  // a failure skips every check after it
    bool perType;
    std::function<void(const std::string& path, int level, size_t type, Reporter&)> body;
};

const std::vector<CheckPlan>& Checks() {
    static const std::vector<CheckPlan> checks = {
        {"loads", u8"loads and unloads cleanly (10 times from level 2)", 1, true, false,
         [](const std::string& p, int level, size_t, Reporter& r) { CheckLoads(p, level, r); }},
        {"version", u8"the version handshake", 1, true, false,
         [](const std::string& p, int, size_t, Reporter& r) { CheckVersion(p, r); }},
        {"exports", u8"exports the three module entries", 1, true, false,
         [](const std::string& p, int, size_t, Reporter& r) { CheckExports(p, r); }},
        {"registers", u8"every type registers: GUID well-formed and unique, family known", 1, true, false,
         [](const std::string& p, int, size_t, Reporter& r) { CheckRegisters(p, r); }},
        {"names", u8"names and descriptions in code page 936, shown whole in the dialogs", 1, false, false,
         [](const std::string& p, int, size_t, Reporter& r) { CheckNames(p, r); }},
        {"creates", u8"every type can be created under the root and under a layer as its filter admits", 2, false, true,
         [](const std::string& p, int, size_t t, Reporter& r) { CheckCreates(p, t, r); }},
        {"self-removal", u8"no item but the delete items removes its object", 2, false, true,
         [](const std::string& p, int, size_t t, Reporter& r) { CheckMenus(p, 2, false, t, r); }},
        {"menus", u8"every menu item on every path: no exception, unexpected dialog, leak or crash; the node store as "
                  u8"the guide says",
         2, false, true, [](const std::string& p, int level, size_t t, Reporter& r) { CheckMenus(p, level, true, t, r); }},
        {"reopen", u8"save and reopen keep the tree", 3, false, false,
         [](const std::string& p, int, size_t, Reporter& r) { CheckReopen(p, r); }},
    };
    return checks;
}

// What a child of a check does: the check's body on one type, or on the
// module as a whole.
void RunCheck(const CheckPlan& plan, const std::string& path, int level, size_t type, int fd) {
    Reporter reporter(fd);
    plan.body(path, level, type, reporter);
    // A failure at the exit of a type's child stays the type's.
    if (!plan.perType) reporter.Done();
}

// Whether the file loads and exports a module entry: the answer written to
// fd, empty when it is a module.
void RunIsModule(const std::string& path, int fd) {
    std::string why, answer;
    void* handle = OpenModule(path, &why);
    if (!handle) {
        answer = u8"it does not load as a shared library (" + why + ")";
    } else if (!ModuleEntry(handle, "geo2d_module_api_version") && !ModuleEntry(handle, "geo2d_module_attach") &&
               !ModuleEntry(handle, "geo2d_module_detach")) {
        answer = u8"it exports none of geo2d_module_api_version, geo2d_module_attach and geo2d_module_detach";
    }
    if (!WriteReport(fd, answer)) std::_Exit(4);
}

// A child's task as words: {"is-module", path} or {"check", id, level,
// type, path}, so that a child started afresh (on Windows) can be told it.
std::vector<std::string> CheckTask(const CheckPlan& plan, const std::string& path, int level, size_t type) {
    return {"check", plan.id, std::to_string(level), std::to_string(type), path};
}

ChildOutcome RunTaskInChild(const std::vector<std::string>& task) {
    return RunInChild(task, [&task](int fd) { RunChildTask(task, fd); }, kTimeoutSeconds);
}

// Runs the check in its children; answers the number of types the module
// registered, when the check reports them.
size_t Run(const CheckPlan& plan, const std::string& path, int level, size_t types, CheckResult& result) {
    size_t registered = 0;
    for (size_t type = 0; type < (plan.perType ? types : 1); ++type)
        registered += Collect(RunTaskInChild(CheckTask(plan, path, level, type)), result);
    return registered;
}

}  // namespace

bool Validation::Passed() const {
    for (const CheckResult& check : checks)
        if (check.run && !check.findings.empty()) return false;
    return !checks.empty();
}

int RunChildTask(const std::vector<std::string>& task, int reportFd) {
    if (task.size() == 2 && task[0] == "is-module") {
        RunIsModule(task[1], reportFd);
        return 0;
    }
    if (task.size() != 5 || task[0] != "check") return 2;
    for (const CheckPlan& plan : Checks())
        if (task[1] == plan.id) {
            RunCheck(plan, task[4], std::atoi(task[2].c_str()), std::strtoull(task[3].c_str(), nullptr, 10), reportFd);
            return 0;
        }
    return 2;
}

bool IsModule(const std::string& path, std::string* why) {
    if (!geo2d::shell::IsReadable(path)) {
        *why = u8"cannot read " + path;
        return false;
    }
    // As the hosts do: a damaged file is refused before the loader maps it.
    if (!geo2d::host::CheckModuleFile(path, geo2d::host::ThisProgramTarget(), why)) return false;
    ChildOutcome outcome = RunTaskInChild({"is-module", path});
    if (!outcome.exited || outcome.status != 0) {
        *why = u8"loading it failed: " + DescribeAbnormalEnd(outcome);
        return false;
    }
    *why = outcome.report;
    return why->empty();
}

Validation Validate(const std::string& path, int level) {
    Validation validation;
    validation.module = FileName(path);
    validation.path = path;
    validation.level = level;
    std::string gateFailed;
    size_t types = 0;
    for (const CheckPlan& plan : Checks()) {
        if (plan.level > level) continue;
        CheckResult result;
        result.id = plan.id;
        result.title = plan.title;
        if (!gateFailed.empty()) {
            result.skippedBecause = u8"the check " + gateFailed + u8" failed";
            validation.checks.push_back(result);
            continue;
        }
        result.run = true;
        size_t registered = Run(plan, path, level, types, result);
        if (plan.id == std::string("registers")) types = registered;
        if (plan.gate && !result.findings.empty()) gateFailed = plan.id;
        validation.checks.push_back(result);
    }
    return validation;
}

}  // namespace geo2d::validate
