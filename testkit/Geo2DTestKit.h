// The module author's test kit: a workspace in memory with the layer tree's
// root and the author's module loaded, whose dialogs and message boxes are
// answered from a script queued beforehand (no timers, no threads), and
// whose node store a test reads back. It is the host of geo2d-shell, run in
// the test's own process:
//
//   geo2d::testkit::ModuleWorkspace workspace("libmy_module.so");
//   ASSERT_EQ(workspace.Error(), "");
//   workspace.Answers().ExpectDialog(geo2d::testkit::kAddLayerDialog)
//       .ClickRow(0).Type("Roads").Ok();
//   EXPECT_EQ(workspace.Pick("/", "创建数据层"), "");
//   EXPECT_EQ(workspace.Value("/Roads", "STATE"), "visible");
//
// Texts going in and coming out of the workspace (paths, captions, values)
// are code page 936 bytes, as the library's; what Pick and Error report is
// UTF-8, for the test's output. One workspace at a time, on the test's
// thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/ScriptedModalAnswerer.h"
#include "vesk/Framework.h"

// The kit's DLL exports its class on Windows; whoever uses it imports it.
#if defined(_WIN32) && defined(GEO2D_TESTKIT_BUILDING)
#define GEO2D_TESTKIT_API __declspec(dllexport)
#elif defined(_WIN32)
#define GEO2D_TESTKIT_API __declspec(dllimport)
#else
#define GEO2D_TESTKIT_API __attribute__((visibility("default")))
#endif

namespace geo2d::testkit {

// The library's dialog templates, for Answers().ExpectDialog.
inline constexpr unsigned kAddLayerDialog = 1001;
inline constexpr unsigned kAddElementDialog = 1002;
inline constexpr unsigned kRenameDialog = 8000;

class GEO2D_TESTKIT_API ModuleWorkspace {
public:
    // Brings the workspace up with the module at modulePath loaded (a path,
    // or a bare name in the current folder); Error() says why when it
    // could not (the module refused, for instance).
    explicit ModuleWorkspace(const std::string& modulePath);
    ModuleWorkspace(const ModuleWorkspace&) = delete;
    ModuleWorkspace& operator=(const ModuleWorkspace&) = delete;
    ~ModuleWorkspace();

    // Empty when the workspace is up.
    const std::string& Error() const { return m_error; }

    // The layer root, owned by the workspace; null when it is not up.
    VESK::Container* Root() const;
    // The object at a path of display names ("/", "/Roads", "/Roads/p"),
    // borrowed until it is removed; null when there is none.
    VESK::PluginBase* Find(const std::string& path) const;

    // The answers of the dialogs and message boxes the next picks open, in
    // the order they open.
    geo2d::mfc::ScriptedModalAnswerer& Answers() { return *m_answers; }

    // Picks the menu item on the object, as the host does. Empty when the
    // object has the item, no exception came out, and every dialog and
    // message box came as scripted and took all its answers; else what went
    // wrong, an unexpected dialog named by its caption. The answer queue is
    // emptied either way.
    std::string Pick(const std::string& path, const std::string& item);

    // The object's node: a value, its alias, whether it is in the store.
    std::string Value(const std::string& path, const std::string& name) const;
    std::string Alias(const std::string& path) const;
    bool HasNode(const std::string& path) const;
    // The tree as geo2d-shell's tree command draws it (UTF-8).
    std::string Tree() const;

private:
    struct Host;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<geo2d::mfc::ScriptedModalAnswerer> m_answers;
    std::string m_error;
};

}  // namespace geo2d::testkit
