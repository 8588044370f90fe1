// Several menu picks run as one command (CommandRunner::PickEach): which of
// them are left once the deletions among them are counted, and the answerer
// that gives the library's deletion question the answer a person gave once
// for all of them.
//
// Every call comes on the host's one thread, between commands (the answerer
// for the command's length); the objects passed must be alive.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/ModalSeam.h"
#include "vesk/Framework.h"

namespace geo2d::host {

// One item of one object's menu: a caption (CP936) of MenuCommands(object).
// The object is borrowed.
struct ObjectPick {
    VESK::PluginBase* object = nullptr;
    std::string caption;
};

// The picks in their order without a pick repeated (the same caption on
// the same object) and without every pick of an object below one that
// another pick deletes with everything below it, which goes with it. (A
// pick after the deletion of its own object is left out as it runs.)
std::vector<ObjectPick> LeftAfterDeletions(const std::vector<ObjectPick>& picks);

// While it lives, the library's own deletion question ("确实要删除吗？"
// under "提示", Yes and No) is answered with `answer` without showing it to
// anyone; every other dialog and message box goes to the answerer that was
// installed before (or, with none, gets the answer that changes nothing).
// Installed for its scope on the host's thread, over whatever answers.
class DeletionQuestionAnswerer final : public mfc::ModalAnswerer {
public:
    explicit DeletionQuestionAnswerer(int answer);
    ~DeletionQuestionAnswerer() override;
    DeletionQuestionAnswerer(const DeletionQuestionAnswerer&) = delete;
    DeletionQuestionAnswerer& operator=(const DeletionQuestionAnswerer&) = delete;

    void RunDialog(mfc::RunningDialog& dialog) override;
    int AnswerMessageBox(const mfc::MessageBoxRequest& request) override;
    // How many deletion questions it has answered.
    size_t Answered() const { return m_answered; }

private:
    int m_answer;
    size_t m_answered = 0;
    mfc::ModalAnswerer* m_previous;
};

}  // namespace geo2d::host
