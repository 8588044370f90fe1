// The fixture the desktop's end-to-end tests share: a main window on a
// workspace file in a scratch folder, opened through the host core with the
// example module, its dialogs answered by a scripted answerer whose
// failures fail the test. Each test derives from it and keeps its own tree
// and cases.
//
// The fixture owns the folder, the opener, the answerer and the session; the
// session is made again by each Start and dropped before the folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreWorkspace.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "platform/testing/ScratchDir.h"
#include "testing/DesktopSession.h"

namespace geo2d::desktop::testing {

class SessionFixture : public ::testing::Test {
protected:
    using Path = std::vector<std::string>;

    SessionFixture() { answerer.SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; }); }
    SessionFixture(const SessionFixture&) = delete;
    SessionFixture& operator=(const SessionFixture&) = delete;

    // A new window on the same file, through `with` when given; the one
    // before is closed first, so that the file is written and let go.
    void Start(WorkspaceOpener* with = nullptr) {
        session.reset();
        session = std::make_unique<DesktopSession>(with ? *with : opener, folder.File("w.geo2d"));
        ASSERT_TRUE(session->Opened()) << session->Status();
    }

    // An add dialog answered: row `row` of its type list, then the name.
    void Add(const Path& object, const std::string& caption, UINT dialog, int row, const std::string& name) {
        answerer.ExpectDialog(dialog).ClickRow(row).Type(name).Ok();
        ASSERT_TRUE(session->Pick(object, caption)) << caption;
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    }

    geo2d::test_system::ScratchDir folder;
    CoreWorkspaceOpener opener = OpenerWithModule(GEO2D_EXAMPLES_MODULE);
    geo2d::mfc::ScriptedModalAnswerer answerer;
    std::unique_ptr<DesktopSession> session;
};

}  // namespace geo2d::desktop::testing
