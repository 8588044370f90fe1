// The three dialogs and their message boxes answered by arbitrary lines, as
// the shell answers them: each line is parsed by the shell's grammar, kept
// when it fits what is open, and turned into a dialog action or an answer.
// Whatever the lines, every dialog ends (the platform cancels one left
// open), with IDOK or IDCANCEL, and an add dialog ends with IDOK only with a
// type of its list chosen and a name typed, the object name being the name
// followed by its manager's count.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DialogAnswers.h"
#include "dialogs/AddContainerDialog.h"
#include "dialogs/AddElmDialog.h"
#include "dialogs/DialogChangeName.h"
#include "mfc/afxwin.h"
#include "platform/mfc/ModalSeam.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

const std::vector<std::string> kTypes = {"{F0000000-0000-0000-0000-000000000001}",
                                         "{F0000000-0000-0000-0000-000000000002}",
                                         "{F0000000-0000-0000-0000-000000000003}"};

// The host's side, made once: a workspace with two layers in the manager
// and one element, and a filter admitting three types.
struct Host {
    Host() {
        layers = workspace.createContainerManager("layers");
        elements = workspace.createDefaultElementManager();
        for (const std::string& type : kTypes) filter.add(type, new VESK::Object("type " + type, type));
        for (const char* name : {"a", "b"}) {
            owned.push_back(std::make_unique<VESK::Container>(name, kTypes[0]));
            layers->addContainer(owned.back().get());
        }
        elements->addElement(new VESK::Element("e", kTypes[1]));
    }
    VESK::Workspace workspace;
    VESK::ContainerManager* layers = nullptr;
    VESK::ElementManager* elements = nullptr;
    VESK::ContainerSupportFilter filter{1};
    std::vector<std::unique_ptr<VESK::Container>> owned;
};

// Answers from the lines of the input, in order, as the shell reads a
// script: lines that do not parse or do not fit are passed over.
class LineAnswerer : public geo2d::mfc::ModalAnswerer {
public:
    explicit LineAnswerer(std::vector<std::string> lines) : m_lines(std::move(lines)) {}

    void RunDialog(geo2d::mfc::RunningDialog& dialog) override {
        using namespace geo2d::shell;
        Command command;
        while (!dialog.HasEnded() && Next(Context::Dialog, &command)) {
            std::string refused;
            if (command.verb == Verb::Help) continue;
            if (command.verb == Verb::Click && !RowIsThere(dialog, command.row, &refused)) {
                Require(!refused.empty());
                continue;
            }
            geo2d::mfc::DialogAction action;
            if (DialogActionFor(command, &action)) dialog.Perform(action);
        }
    }

    int AnswerMessageBox(const geo2d::mfc::MessageBoxRequest& request) override {
        using namespace geo2d::shell;
        const std::vector<int> offered = geo2d::mfc::OfferedAnswers(request.flags);
        Command command;
        while (Next(Context::MessageBox, &command)) {
            const int wanted = MessageBoxAnswerFor(command.verb);
            if (std::find(offered.begin(), offered.end(), wanted) != offered.end()) return wanted;
        }
        return geo2d::mfc::NoChangeAnswer(request.flags);
    }

private:
    bool Next(geo2d::shell::Context context, geo2d::shell::Command* command) {
        while (m_nNext < m_lines.size()) {
            std::string error;
            const std::string& line = m_lines[m_nNext++];
            if (!geo2d::shell::ParseCommand(line, command, &error)) continue;
            if (!geo2d::shell::FitsContext(*command, context, &error)) continue;
            if (command->verb != geo2d::shell::Verb::None) return true;
        }
        return false;
    }

    std::vector<std::string> m_lines;
    size_t m_nNext = 0;
};

std::vector<std::string> Lines(const std::string& input) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < input.size()) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        lines.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

void RequireAdded(INT_PTR result, const std::string& name, const std::string& type, const std::string& objectName,
                  size_t count) {
    Require(result == IDOK || result == IDCANCEL);
    if (result != IDOK) return;
    Require(!name.empty());
    Require(std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end());
    Require(objectName == name + std::to_string(count));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host* host = new Host();
    // As the library does around its dialogs: its own resources current.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    LineAnswerer answerer(Lines(std::string(reinterpret_cast<const char*>(data), size)));
    geo2d::mfc::ScopedModalAnswerer installed(&answerer);
    {
        CAddContainerDialog dialog(host->layers, nullptr);
        dialog.m_pFilter = &host->filter;
        const INT_PTR result = dialog.DoModal();
        RequireAdded(result, dialog.m_strName, dialog.m_strType, dialog.m_strObjectName,
                     host->layers->getContainerList().size());
    }
    {
        CAddElmDialog dialog(nullptr, nullptr);
        dialog.m_pFilter = &host->filter;
        dialog.m_pElementManager = host->elements;
        const INT_PTR result = dialog.DoModal();
        RequireAdded(result, dialog.m_strName, dialog.m_strType, dialog.m_strObjectName,
                     static_cast<size_t>(host->elements->getElementCount()));
    }
    CDialogChangeName rename(nullptr);
    rename.m_strNewName = "old";
    const INT_PTR result = rename.DoModal();
    Require(result == IDOK || result == IDCANCEL);
    return 0;
}
