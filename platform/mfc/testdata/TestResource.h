// Ids of the test suite's own dialogs.
#pragma once

#define IDD_TEST_DIALOG 100
#define IDD_TEST_NO_CANCEL 101
#define IDD_TEST_LIST 102
#define IDD_TEST_NOT_IN_SCRIPT 199

#define IDC_TEST_NAME 201
#define IDC_TEST_NOTE 202
#define IDC_TEST_LIST 203
#define IDC_TEST_OPEN 204
