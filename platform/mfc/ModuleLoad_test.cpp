// The per-module piece in a module loaded at run time: the module's start-up
// runs its InitInstance once during the load, in its own state; its
// templates are found only under its own state; and unloading runs
// ExitInstance and withdraws its resources.
#include <gtest/gtest.h>

#include "mfc/afxwin.h"
#include "platform/mfc/ResourceTable.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "platform/testing/SharedLibrary.h"

namespace {

using geo2d::test_system::SharedLibrary;

template <class F>
F Symbol(const SharedLibrary& module, const char* name) {
    void* address = module.Symbol(name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<F>(address);
}

TEST(ModuleLoadTest, EachLoadStartsTheModuleOnceAndEachUnloadStopsIt) {
    geo2d::mfc::ScriptedModalAnswerer answerer;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SharedLibrary module(GEO2D_TEST_MODULE_PATH);
        ASSERT_TRUE(module.Loaded()) << module.Error();
        EXPECT_EQ(Symbol<int (*)()>(module, "TestModuleInitCalls")(), 1);
        EXPECT_TRUE(Symbol<bool (*)()>(module, "TestModuleInitRanInItsOwnState")());
        AFX_MODULE_STATE* state = Symbol<AFX_MODULE_STATE* (*)()>(module, "TestModuleState")();
        EXPECT_NE(state, AfxGetStaticModuleState());
        HINSTANCE instance = state->m_hCurrentResourceHandle;
        EXPECT_NE(geo2d::mfc::FindDialogResource(instance, 300), nullptr);
        EXPECT_EQ(geo2d::mfc::FindDialogResource(AfxGetStaticModuleState()->m_hCurrentResourceHandle, 300), nullptr);

        auto run = Symbol<INT_PTR (*)(bool)>(module, "TestModuleRunDialog");
        EXPECT_EQ(run(false), -1);
        answerer.ExpectDialog(300).Ok();
        EXPECT_EQ(run(true), IDOK);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();

        int exits = 0;
        Symbol<void (*)(int*)>(module, "TestModuleCountExits")(&exits);
        ASSERT_TRUE(module.Unload()) << module.Error();
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(geo2d::mfc::FindDialogResource(instance, 300), nullptr);
        EXPECT_EQ(AfxGetModuleState()->m_hCurrentResourceHandle, AfxGetResourceHandle());
    }
}

}  // namespace
