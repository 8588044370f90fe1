// What the framework's pieces share inside the platform library: the maps
// from window handles to CWnd objects, the stack of running modal dialogs,
// the registry of module instances and their resources, and the module
// start-up the per-module piece calls. Not for modules.
#pragma once

#include "mfc/afxwin.h"

namespace geo2d::mfc {

// The CWnd that owns a window's messages (attached by Attach, SubclassDlgItem
// or DoModal); null when none.
CWnd* PermanentWindow(HWND window);
void AttachPermanent(HWND window, CWnd* wnd);
void DetachPermanent(HWND window);
// A CWnd wrapper the platform owns, made on first request.
CWnd* TemporaryWindow(HWND window);
// Detaches the permanent CWnd of window and frees its temporary one; for a
// window about to be destroyed.
void ForgetWindow(HWND window);

// The running modal dialogs, innermost last.
void PushActiveDialog(HWND dialog);
void PopActiveDialog(HWND dialog);
HWND InnermostDialog();

// Module instances: each AFX_MODULE_STATE gets a handle under which its
// resources are registered.
HINSTANCE AllocateModuleInstance();
void ReleaseModuleInstance(HINSTANCE instance);
void ForgetModuleState(AFX_MODULE_STATE* state);
// Gives a module state the module's real instance handle (Windows: where
// the loader mapped it, whose resource section holds its templates) in
// place of the one it was allocated. Before any table is added.
WINUSERAPI void UseModuleInstance(AFX_MODULE_STATE* state, HINSTANCE instance);

// The library start-up and shut-down of a module, called by its per-module
// piece: InitInstance of the module's application object once its static
// objects exist, ExitInstance before they go.
WINUSERAPI void RunModuleStartup(AFX_MODULE_STATE* state);
// Makes app the application object of state, and state its module's.
WINUSERAPI void BindApplication(AFX_MODULE_STATE* state, CWinApp* app);
WINUSERAPI void RunModuleShutdown(AFX_MODULE_STATE* state);

}  // namespace geo2d::mfc
