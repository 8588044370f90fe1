// The objects a workspace keeps but does not show, on a real host with an
// SQLite workspace: the module of each type is kept on the root's node by
// the command that made the type's first object (and taken back and brought
// again by undo and redo with it), and a host without that module counts
// the objects it does not show by type, names the module, and tells what a
// deletion would take along. Texts are CP936, as the core's are.
#include "UnshownObjects.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandRunner.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "platform/testing/ScratchDir.h"
#include "resources/resource.h"
#include "testing/RunnerFixture.h"

namespace geo2d::host {

bool operator==(const UnshownType& a, const UnshownType& b) {
    return a.guid == b.guid && a.module == b.module && a.objects == b.objects;
}
void PrintTo(const UnshownType& type, std::ostream* out) {
    *out << "{" << type.guid << ", \"" << type.module << "\", " << type.objects << "}";
}

namespace {

// The example module's vector, raster and annotation layers.
const std::string kVector = "{6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1}";
const std::string kRaster = "{7A2D3B4C-5E6F-4071-9B82-A3C4D5E6F702}";
const std::string kNowhere = "{00000000-0000-4000-8000-0000000000AA}";

std::string FileName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

class Unshown : public testing::RunnerFixture {
protected:
    // The host before is let go first, so that the file is closed before it
    // is opened again.
    void Open(const std::vector<std::string>& modules) {
        runner.reset();
        undo.reset();
        host.reset();
        RunnerFixture::Open(modules);
    }
    void OpenWithModule() { Open({GEO2D_EXAMPLES_MODULE}); }
    // A layer of the type in row `row` of the type list, under the object.
    void AddLayer(const std::string& under, int row, const std::string& name) {
        answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(row).Type(name).Ok();
        const bool root = under == "/";
        ASSERT_EQ(runner->Pick(At(under), root ? "创建数据层" : "添加图层", {}).kind, CommandResult::Kind::Done);
    }
    void AddPoint(const std::string& under, const std::string& name) {
        answerer.ExpectDialog(IDD_ADDELEMENT_DIALOG).ClickRow(0).Type(name).Ok();
        ASSERT_EQ(runner->Pick(At(under), "添加节点", {}).kind, CommandResult::Kind::Done);
    }
    std::string Recorded(const std::string& guid) { return TypeModules::Recorded(host->Root(), guid); }

    // Runs SQL on the closed workspace file.
    void Change(const std::string& sql) {
        runner.reset();
        undo.reset();
        host.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(folder.File("w.geo2d").c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }
};

// The four objects of the example module, opened without it: two types,
// each named with the module that made them, everything below counted.
TEST_F(Unshown, AHostWithoutTheModuleCountsWhatItDoesNotShowAndNamesTheModule) {
    OpenWithModule();
    AddLayer("/", 0, "Roads");
    AddPoint("/Roads", "p");
    AddLayer("/Roads", 0, "Streets");
    AddLayer("/", 1, "Sat");
    EXPECT_EQ(Recorded(kVector), FileName(GEO2D_EXAMPLES_MODULE));
    EXPECT_TRUE(host->UnshownTypes().empty());

    Open({});
    const std::string module = FileName(GEO2D_EXAMPLES_MODULE);
    const std::vector<UnshownType> all = {{kVector, module, 3}, {kRaster, module, 1}};
    EXPECT_EQ(host->UnshownTypes(), all);
    EXPECT_EQ(host->UnshownBelow(host->Root()), all);
    EXPECT_EQ(CountUnshown(all), 4u);
    EXPECT_TRUE(host->UnshownBelow(nullptr).empty());

    // Once a deletion took them, they are counted no more.
    answerer.ExpectMessageBox(IDYES);
    CommandResult deleted = runner->Pick(host->Root(), "删除所有数据层", {});
    ASSERT_EQ(deleted.kind, CommandResult::Kind::Done) << deleted.message;
    EXPECT_EQ(deleted.removedHidden, 4u);
    EXPECT_TRUE(host->UnshownTypes().empty());
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

// A layer whose type nothing provides, below one that is shown: deleting the
// shown layer takes it along, deleting another takes nothing; a type made
// before modules were kept (or whose value is gone) names no module. An
// unknown host value anywhere refuses nothing.
TEST_F(Unshown, WhatADeletionTakesAlongIsWhatLiesBelowTheObject) {
    OpenWithModule();
    AddLayer("/", 0, "Roads");
    AddLayer("/Roads", 2, "Labels");
    AddPoint("/Roads", "p");
    AddPoint("/Roads/Labels", "t");
    AddLayer("/", 1, "Sat");
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    Change("UPDATE value SET value = CAST('" + kNowhere +
           "' AS BLOB) WHERE name = CAST('host:type' AS BLOB) AND node = "
           "(SELECT id FROM node WHERE name = CAST('Labels' AS BLOB));"
           "INSERT INTO value(node, name, value) SELECT node, CAST('host:later' AS BLOB), CAST('x' AS BLOB) "
           "FROM value WHERE name = CAST('host:kind' AS BLOB);");
    OpenWithModule();
    const std::vector<UnshownType> labels = {{kNowhere, "", 2}};
    EXPECT_EQ(host->UnshownTypes(), labels);
    EXPECT_EQ(host->UnshownBelow(At("/Roads")), labels);
    EXPECT_EQ(host->UnshownBelow(host->Root()), labels);
    EXPECT_TRUE(host->UnshownBelow(At("/Sat")).empty());
    EXPECT_TRUE(host->UnshownBelow(At("/Roads/p")).empty());

    // The workspace names the module once the root's node says it.
    Change("INSERT INTO value(node, name, value) SELECT parent, CAST('host:module:" + kNowhere +
           "' AS BLOB), CAST('libnowhere.so' AS BLOB) FROM node WHERE name = CAST('Roads' AS BLOB);");
    OpenWithModule();
    EXPECT_EQ(host->UnshownBelow(At("/Roads")), (std::vector<UnshownType>{{kNowhere, "libnowhere.so", 2}}));
}

// The module's value comes with the command that made the type's first
// object: undo takes it back, redo brings it again, and a new command after
// an undo writes it afresh.
TEST_F(Unshown, UndoAndRedoKeepTheModuleOfATypeWithItsObjects) {
    OpenWithModule();
    const std::string module = FileName(GEO2D_EXAMPLES_MODULE);
    AddLayer("/", 0, "Roads");
    AddLayer("/", 0, "Rivers");
    EXPECT_EQ(Recorded(kVector), module);
    ASSERT_EQ(runner->Undo(2).kind, CommandResult::Kind::Done);
    EXPECT_EQ(Recorded(kVector), "");
    ASSERT_EQ(runner->Redo(1).kind, CommandResult::Kind::Done);
    EXPECT_EQ(Recorded(kVector), module);
    ASSERT_EQ(runner->Undo(1).kind, CommandResult::Kind::Done);
    EXPECT_EQ(Recorded(kVector), "");
    AddLayer("/", 0, "Canals");
    EXPECT_EQ(Recorded(kVector), module);
    Open({});
    EXPECT_EQ(host->UnshownTypes(), (std::vector<UnshownType>{{kVector, module, 1}}));
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

TEST(UnshownWords, ModuleWordsAndDeletions) {
    const std::pair<const char*, const char*> words[] = {
        {"libroads.so", "roads"}, {"libroads.dll", "roads"}, {"roads.dll", "roads"},
        {"lib.so", "lib"},        {"roads", "roads"},        {"libgeo2d_examples.so", "geo2d_examples"}};
    for (const auto& [file, word] : words) EXPECT_EQ(ModuleWord(file), word) << file;
    for (const char* caption : {"删除图层", "删除节点", "删除所有数据层"}) EXPECT_TRUE(DeletesWithEverythingBelow(caption));
    for (const char* caption : {"删除关联", "关闭", "隐藏所有数据层"}) EXPECT_FALSE(DeletesWithEverythingBelow(caption));
}

}  // namespace
}  // namespace geo2d::host
