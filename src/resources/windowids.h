// The ids of the program's windows: the main client's children, the dialogs and their controls.
// The templates in this folder, the main window and the dialog procedures all use these names,
// so every number is written once. Buttons that end a dialog use the window system's DID_OK (1)
// and DID_CANCEL (2).
#pragma once

#include "pm/pm.h"

// The main client's children.
constexpr ULONG ID_DRIVE1 = 11;        // the drive buttons shown, 11 to 14
constexpr int kDriveButtonsShown = 4;  // one page of the drive buttons
constexpr ULONG ID_FUNCTION1 = 20;     // the function buttons, 20 to 43
constexpr ULONG ID_LEFTLIST = 203;
constexpr ULONG ID_RIGHTLIST = 204;
constexpr ULONG ID_LEFTPATH = 205;  // the entry fields that show the panels' paths
constexpr ULONG ID_RIGHTPATH = 206;
constexpr ULONG ID_INFOLINE = 209;
constexpr ULONG ID_TORIGHT = 210;  // ">"
constexpr ULONG ID_SWAP = 211;     // "<>"
constexpr ULONG ID_TOLEFT = 212;   // "<"

// Dialogs.
constexpr ULONG IDD_ERROR = 200;
constexpr ULONG IDD_PROGRESS = 300;
constexpr ULONG IDD_EXECUTE = 400;
constexpr ULONG IDD_ARCHIVENAME = 500;
constexpr ULONG IDD_ENTRY = 600;
constexpr ULONG IDD_ATTRIBUTES = 700;
constexpr ULONG IDD_NAME = 800;
constexpr ULONG IDD_DIRECTORYNAME = 900;
constexpr ULONG IDD_ABOUT = 1001;

// The error dialog (200), top to bottom.
constexpr ULONG IDC_ERROR_HEADER = 101;      // what failed ("Error copying file" ...)
constexpr ULONG IDC_ERROR_FIRSTNAME = 102;   // the entry
constexpr ULONG IDC_ERROR_TO = 103;          // "to :", emptied for one-name operations
constexpr ULONG IDC_ERROR_SECONDNAME = 104;  // the target
constexpr ULONG IDC_ERROR_TEXT = 105;        // the system's error text
constexpr ULONG IDC_ERROR_RETRY = DID_OK;    // "Retry", or "Yes" for an existing target
constexpr ULONG IDC_ERROR_ALLFILES = 106;    // "All files", enabled for an existing target
constexpr ULONG IDC_ERROR_SKIP = 107;        // "Skip file"
constexpr ULONG IDC_ERROR_CANCEL = DID_CANCEL;

// The progress dialog (300).
constexpr ULONG IDC_PROGRESS_TITLE = 101;    // the operation ("Copying")
constexpr ULONG IDC_PROGRESS_COUNTER = 102;  // "n of m"
constexpr ULONG IDC_PROGRESS_FILE = 103;     // the entry being worked on
constexpr ULONG IDC_PROGRESS_BAR = 104;      // the slider that shows the share done
constexpr ULONG IDC_PROGRESS_CANCEL = DID_CANCEL;

// The execute dialog (400).
constexpr ULONG IDC_EXEC_FILE = 401;     // entry field: the program
constexpr ULONG IDC_EXEC_ARGS = 402;     // entry field: its arguments
constexpr ULONG IDC_EXEC_BROWSE = 403;   // appends a chosen file to the arguments
constexpr ULONG IDC_EXEC_OS2FULL = 404;  // session buttons, 404 to 407
constexpr ULONG IDC_EXEC_OS2WINDOW = 405;
constexpr ULONG IDC_EXEC_DOSFULL = 406;
constexpr ULONG IDC_EXEC_DOSWINDOW = 407;
constexpr ULONG IDC_EXEC_CHILD = 408;      // check box "Child Application"
constexpr ULONG IDC_EXEC_TOFRONT = 409;    // check box "To front"
constexpr ULONG IDC_EXEC_FILELABEL = 410;  // "File:"
constexpr ULONG IDC_EXEC_ARGSLABEL = 411;  // "Args:"
constexpr ULONG IDC_EXEC_OK = DID_OK;      // "Execute"
constexpr ULONG IDC_EXEC_CANCEL = DID_CANCEL;

// The archive-name dialog (500): the name, and one button per archiver of the table.
constexpr ULONG IDC_ARCHIVE_NAME = 101;
constexpr ULONG IDC_ARCHIVE_LABEL = 107;  // "Name of the archive:"
constexpr ULONG IDC_ARCHIVE_ZIP = DID_OK;
constexpr ULONG IDC_ARCHIVE_LHA = 103;
constexpr ULONG IDC_ARCHIVE_ARJ = 104;
constexpr ULONG IDC_ARCHIVE_ZOO = 105;
constexpr ULONG IDC_ARCHIVE_ARC = 106;
constexpr ULONG IDC_ARCHIVE_CANCEL = DID_CANCEL;

// The entry dialog (600): a prompt and the answer.
constexpr ULONG IDC_ENTRY_PROMPT = 101;
constexpr ULONG IDC_ENTRY_ANSWER = 102;

// The attributes dialog (700): the file's name, the four attributes, OK, Skip and Cancel.
constexpr ULONG IDC_ATTR_ARCHIVE = 701;
constexpr ULONG IDC_ATTR_SYSTEM = 702;
constexpr ULONG IDC_ATTR_READONLY = 703;
constexpr ULONG IDC_ATTR_HIDDEN = 704;
constexpr ULONG IDC_ATTR_NAME = 706;
constexpr ULONG IDC_ATTR_OK = DID_OK;
constexpr ULONG IDC_ATTR_SKIP = DID_CANCEL;  // also Esc
constexpr ULONG IDC_ATTR_CANCEL = 3;

// The name dialog (800): what is done to which name, the new name, OK, Skip and Cancel.
constexpr ULONG IDC_NAME_OLD = 804;
constexpr ULONG IDC_NAME_NEW = 805;
constexpr ULONG IDC_NAME_WHAT = 806;  // "Rename:", "Copy the file:" ...
constexpr ULONG IDC_NAME_TO = 807;    // "To:", "as:", "to:"
constexpr ULONG IDC_NAME_OK = DID_OK;
constexpr ULONG IDC_NAME_SKIP = DID_CANCEL;  // also Esc
constexpr ULONG IDC_NAME_CANCEL = 3;

// The directory-name dialog (900).
constexpr ULONG IDC_DIRNAME_NAME = 904;
constexpr ULONG IDC_DIRNAME_LABEL = 906;  // "Enter directory name:"

// The About box (1001): the captions and the four values beside them.
constexpr ULONG IDC_ABOUT_OK = DID_OK;
constexpr ULONG IDC_ABOUT_CAPTIONS = 1003;  // "Version:", "Copyright:" ... one per line
constexpr ULONG IDC_ABOUT_VERSION = 1005;
constexpr ULONG IDC_ABOUT_AUTHORS = 1006;
constexpr ULONG IDC_ABOUT_DATE = 1007;
constexpr ULONG IDC_ABOUT_TIME = 1008;
