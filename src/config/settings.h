// The one settings record of the program, its tables and their defaults, and the settings file
// that holds them. Texts are fixed buffers: a field of N characters has room for N plus the NUL.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct DriveButton {
  CHAR label[13];
  CHAR target[260];
};

// kind 1 = internal function (index = row of internalFunctions), 2 = user function (index =
// row of userFunctions), 3 = nothing. Anything else, or an index outside its table, is nothing.
struct ButtonBinding {
  SHORT kind;
  LONG index;
};

constexpr SHORT kBindInternal = 1;
constexpr SHORT kBindUser = 2;
constexpr SHORT kBindNothing = 3;

struct UserFunction {
  CHAR Name[13];
  CHAR CmdLine[260];
  LONG extLength;   // length of Ext
  std::string Ext;  // comma-separated extensions without dots, "gif,bmp,jpg"
  LONG ReqSelection;
  LONG CDtoTarget;
  LONG Multi;
  LONG StartCMD;
  LONG Async;
  LONG AlwaysAsync;
  LONG Fullscreen;
  LONG ToFront;
  LONG ReqSource;
  LONG ReqTarget;
  LONG RereadSrc;
  LONG RereadTrgt;
};

struct ArchiverDef {
  CHAR name[11];
  LONG identOffset;  // kept and edited; identification uses fixed byte positions
  CHAR ident[10];    // identifying bytes, any value but 0
  CHAR extractCmd[260];
  CHAR extractSwitches[20];
  CHAR archiveCmd[260];
  CHAR archiveSwitches[20];
  CHAR listCmd[260];
  CHAR listSwitches[20];
};

struct FontColorItem {
  CHAR caption[30];  // fixed, never stored
  CHAR faceName[32];
  LONG pointSize;
  LONG foreground;  // colour index
  LONG background;
};

struct InternalFunction {
  CHAR buttonLabel[14];
  CHAR listName[13];
};

constexpr int kDriveButtons = 12;
constexpr int kFunctionButtons = 24;
constexpr int kBindings = 2 * kFunctionButtons;  // 0-23 mouse button 1, 24-47 mouse button 2
constexpr int kSecondButtonBindings = kFunctionButtons;  // where mouse button 2's bindings start
constexpr int kArchivers = 5;                            // Zip, Arj, Lha, Zoo, Arc
constexpr int kFontColorItems = 7;
constexpr int kInternalFunctions = 24;
constexpr int kColourNames = 16;

struct Settings {
  LONG posX, posY;
  LONG width, height;
  DriveButton driveButtons[kDriveButtons];
  ButtonBinding bindings[kBindings];
  LONG userFunctionCount;
  std::vector<UserFunction> userFunctions;
  ArchiverDef archivers[kArchivers];
  FontColorItem fontColors[kFontColorItems];
  LONG warnSingleFile;
  LONG warnSingleDir;
  LONG warnMultiple;
  CHAR tempDir[260];
  LONG useDenomination;
  SHORT denomination;  // 0 bytes, 1 kilobytes, other megabytes
  LONG boxes3D;
  // Per panel (0 left, 1 right): read autoReadDir at start-up when autoRead is 1.
  int autoRead[2];
  CHAR autoReadDir[2][CCHMAXPATH];
};

extern Settings settings;
extern InternalFunction internalFunctions[kInternalFunctions];

struct ColourName {
  PCSZ name;
  LONG index;
};
extern const ColourName colourNames[kColourNames];

// Function codes of the built-in operations: the row numbers of internalFunctions.
enum InternalCode : LONG {
  kFnAll = 0,
  kFnArchive,
  kFnArchiveB,
  kFnArcList,
  kFnAttribute,
  kFnCopy,
  kFnCopyAs,
  kFnClone,
  kFnDelete,
  kFnMakeDir,
  kFnMove,
  kFnMoveAs,
  kFnNone,
  kFnParent,
  kFnQuit,
  kFnRelabel,
  kFnRename,
  kFnReRead,
  kFnRoot,
  kFnUnarchive,
  kFnUnarcB,
  kFnWcDeselect,
  kFnWcRename,
  kFnWcSelect,
};
// The worker's cross-drive forms of Move and Move as, and the base of user-function codes.
constexpr LONG kFnMoveCrossDrive = 90;
constexpr LONG kFnMoveAsCrossDrive = 91;
constexpr LONG kFnUserBase = 100;

void BuildInternalFunctions();

// Defaults of the record's parts, as the loader applies them key by key.
ButtonBinding DefaultBinding(int binding);
UserFunction DefaultUserFunction(int row);  // rows 0-3: List, Edit, View, INF View
UserFunction EmptyUserFunction();           // the per-key defaults of a stored row
ArchiverDef DefaultArchiver(int row);
FontColorItem DefaultFontColor(int row);
DriveButton DefaultDriveButton(int button);  // button 0-11

// The function code a binding requests, or -1 when it requests nothing.
LONG BindingCode(const ButtonBinding& binding);
// The caption of a function button bound this way ("" for nothing).
PCSZ BindingCaption(const ButtonBinding& binding);

// The settings file Korvex.ini in programDir.
void LoadSettings();
void SaveSettings();
void SaveWindowPlacement();
// The text an archiver's identifying bytes are stored as in the settings file, and the bytes a
// stored text gives (cut to a buffer of size bytes with its NUL).
std::string EncodeIdent(PCSZ bytes);
void DecodeIdent(const std::string& text, PSZ bytes, size_t size);
// Settings file path as a drive path (programDir + "Korvex.ini").
std::string SettingsFilePath();
