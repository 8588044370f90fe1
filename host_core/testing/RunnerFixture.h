// The fixture the host core's command tests share: a real host on an SQLite
// workspace file in a scratch folder, with its undo history and command
// runner, the library's dialogs answered by a scripted answerer. Each test
// derives from it and keeps its own helpers and cases.
//
// The fixture owns the folder, the answerer, the host, the history and the
// runner; the runner and the history go before the host they hold.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandRunner.h"
#include "UndoHistory.h"
#include "WorkspaceHost.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "platform/testing/ScratchDir.h"

namespace geo2d::host::testing {

class RunnerFixture : public ::testing::Test {
protected:
    RunnerFixture() = default;
    RunnerFixture(const RunnerFixture&) = delete;
    RunnerFixture& operator=(const RunnerFixture&) = delete;

    // The workspace file opened anew with these modules; the host before is
    // let go only once the new one is made.
    void Open(const std::vector<std::string>& modules) {
        runner.reset();
        undo.reset();
        host = std::make_unique<WorkspaceHost>();
        HostOptions options;
        options.workspacePath = folder.File("w.geo2d");
        options.modules = modules;
        std::string error;
        ASSERT_TRUE(host->Open(options, &error)) << error;
        undo = std::make_unique<UndoHistory>(*host, nodestore::HistoryBounds());
        runner = std::make_unique<CommandRunner>(*host, *undo);
    }

    // The object at the path; null, and the test failed, when there is none.
    VESK::PluginBase* At(const std::string& path) {
        std::string error;
        VESK::PluginBase* object = host->Index().Resolve(host->Root(), path, &error);
        EXPECT_TRUE(object) << error;
        return object;
    }

    test_system::ScratchDir folder;
    mfc::ScriptedModalAnswerer answerer;
    std::unique_ptr<WorkspaceHost> host;
    std::unique_ptr<UndoHistory> undo;
    std::unique_ptr<CommandRunner> runner;
};

}  // namespace geo2d::host::testing
