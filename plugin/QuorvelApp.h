// The module's application object, which the application framework requires
// of every module built on it. It does nothing beyond the framework's default
// start-up: the framework's library start-up calls InitInstance once after
// the module's static objects exist.
#pragma once

#include "mfc/afxwin.h"

class CQuorvelApp : public CWinApp {
public:
    CQuorvelApp();
    CQuorvelApp(const CQuorvelApp&) = delete;
    CQuorvelApp& operator=(const CQuorvelApp&) = delete;

    // Runs the framework's default and succeeds; it cannot fail.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

// The one application object of the module.
extern CQuorvelApp theApp;
