// Identifiers of the library's resources: dialog templates and controls.
#pragma once

#define IDD_ADDCONTAINER_DIALOG 1001
#define IDD_ADDELEMENT_DIALOG 1002
#define IDD_CHANGENAME_DIALOG 8000

#define IDC_LIST_CONTAINER_TYPE 1001
#define IDC_EDIT_CONTAINER_NAME 1005
#define IDC_LIST_ELEMENT_TYPE 1006
#define IDC_EDIT_ELEMENT_NAME 1004
#define IDC_EDIT_NEW_NAME 8000

#define VS_VERSION_INFO 1
