// The module's application object.
#include "plugin/QuorvelApp.h"

// Defines the application object, whose empty message map leaves messages to CWinApp.
BEGIN_MESSAGE_MAP(CQuorvelApp, CWinApp)
END_MESSAGE_MAP()

CQuorvelApp::CQuorvelApp() : CWinApp(nullptr) {}

BOOL CQuorvelApp::InitInstance() {
    // The base's result is dropped, so TRUE is returned regardless.
    CWinApp::InitInstance();
    return TRUE;
}

CQuorvelApp theApp;
