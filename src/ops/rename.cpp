// Rename with a name or an edit pattern, w/c Rename of every matching entry, and Relabel. A
// rename never replaces an existing entry: a taken name fails, and both entries stay.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "programstate/globals.h"
#include "ops/entrynames.h"
#include "ops/operation.h"
#include "ops/progress.h"
#include "ops/replace.h"
#include "ops/worker.h"
#include "panels/dirwindow_msgs.h"
#include "panels/itemline.h"
#include "programstate/panel.h"
#include "panels/panelmodel.h"
#include "panels/selection.h"
#include "platform/dos.h"
#include "programstate/mainthread.h"

namespace {

constexpr LONG kRenameFailed = -197;  // shows "Something (got no idea what) went wrong!"
constexpr ULONG kMaxLabel = 11;

APIRET RenameEntry(const std::string& from, const std::string& to) {
  return DosMove(EntryPath(from).c_str(), EntryPath(to).c_str());
}

// A change of letter case alone goes through a free name of the same directory, for file
// systems that take both spellings for one name. When the second step fails the entry gets
// its old name back, so it is never left under the free name.
APIRET RenameCaseOnly(const std::string& from, const std::string& to, std::string& freeName) {
  APIRET rc = MoveToFreeName("", from, freeName);
  if (rc != NO_ERROR) return rc;
  rc = RenameEntry(freeName, to);
  if (rc != NO_ERROR) RenameEntry(freeName, from);
  return rc;
}

bool SameIgnoringCase(PCSZ a, PCSZ b) { return CompareItems(a, b) == 0; }

// The new name by the edit pattern; a plain name stays as it is.
APIRET EditedName(PCSZ name, PCSZ pattern, CHAR (&target)[CCHMAXPATH]) {
  return DosEditName(1, EntryPath(name).c_str(), pattern, reinterpret_cast<PBYTE>(target),
                     sizeof target);
}

// Asks the entry dialog with prompt; false when it was not answered.
bool AskEntry(PCSZ prompt, std::string& answer) {
  std::snprintf(dialogText, sizeof dialogText, "%s", prompt);
  WinDlgBox(HWND_DESKTOP, mainFrame, EntryDialogProc, NULLHANDLE, IDD_ENTRY, nullptr);
  answer = dialogText;
  return !answer.empty();
}

}  // namespace

void RenameStep(OperationContext& context) {
  ShowNameDialog(kNameRename, context.name);
  if (dialogName[0] == '\0' || cancelAll) {
    skipEntry = 1;
    return;
  }
  const std::string pattern = dialogName;
  const std::string text =
      std::string("Renaming directory ") + context.name + " => " + pattern + "..";
  SetInfoLine(text.c_str());
  CHAR target[CCHMAXPATH] = "";
  APIRET rc = EditedName(context.name, pattern.c_str(), target);
  const bool caseOnly = rc == NO_ERROR && SameIgnoringCase(target, context.name);
  if (rc == NO_ERROR) {
    if (caseOnly) {
      dialogMode = 1;
      std::string freeName;
      rc = RenameCaseOnly(context.name, target, freeName);
      std::snprintf(dialogName, sizeof dialogName, "%s", freeName.c_str());
    } else {
      dialogMode = 0;
      rc = RenameEntry(context.name, target);
    }
  }
  while (rc != NO_ERROR) {
    const LONG answer = ReportOperationError(kRenameFailed, context.name,
                                             target[0] ? target : pattern.c_str(), kOpRename);
    if (answer == kAnswerCancel) cancelAll = 1;
    if (answer != kAnswerRetry) break;
    if (target[0] == '\0') rc = EditedName(context.name, pattern.c_str(), target);
    if (target[0] != '\0') rc = RenameEntry(context.name, target);
  }
  if (rc != NO_ERROR) {
    skipEntry = 1;
    return;
  }
  if (caseOnly) {
    CHAR name[CCHMAXNAME];
    std::snprintf(name, sizeof name, "%s", target);
    if (AddItem(context.sourceList, name, 1) < 0)
      RunOnMainThread([&] { panels[context.sourceIndex].widthChanged = 1; });
    WinSendMsg(context.sourceList, DWM_SETSELECTION, MPFROMROW(context.current), MPFROMSHORT(0));
  } else if (RenameItem(context.sourceList, context.current, target) < 0) {
    RunOnMainThread([&] { panels[context.sourceIndex].widthChanged = 1; });
  }
  context.resume = context.current - 1;
}

void WildcardRename(HWND list, PCSZ from, PCSZ to) {
  CHAR pattern[CCHMAXPATH];
  std::snprintf(pattern, sizeof pattern, "%s", from);
  LowerCopy(pattern, pattern);
  // The names are taken before anything is renamed, so every entry is renamed at most once;
  // they are read on the main thread, which owns the panel.
  std::vector<std::string> names;
  RunOnMainThread([&] {
    const Panel& panel = panels[PanelIndexOf(list)];
    LONG count = panel.stats.files + panel.stats.dirs;
    if (count > panel.entries.Count()) count = panel.entries.Count();
    for (LONG index = 0; index < count; ++index) {
      PCSZ name = panel.entries[index].name;
      if (name[0] == kDirMarker) ++name;
      CHAR lowered[kEntryNameSize];
      std::snprintf(lowered, sizeof lowered, "%s", name);
      LowerCopy(lowered, lowered);
      if (MatchWildcard(lowered, pattern)) names.emplace_back(name);
    }
  });
  for (const std::string& name : names) {
    CHAR target[CCHMAXPATH] = "";
    if (EditedName(name.c_str(), to, target) != NO_ERROR || target[0] == '\0') continue;
    if (SameIgnoringCase(target, name.c_str())) {
      std::string freeName;
      RenameCaseOnly(name, target, freeName);
    } else {
      RenameEntry(name, target);
    }
  }
}

void WildcardRenameOperation(OperationContext& context) {
  std::string from, to;
  if (!AskEntry("Wildcard rename from:", from)) return;
  if (!AskEntry("Wildcard rename to:", to)) return;
  WildcardRename(context.sourceList, from.c_str(), to.c_str());
  RunOnMainThread([&] { ChangeDir(panels[context.sourceIndex].path, context.sourceList); });
}

APIRET SetVolumeLabel(ULONG drive, PCSZ label) {
  VOLUMELABEL volume{};
  const size_t length = std::strlen(label);
  if (length > kMaxLabel) return ERROR_LABEL_TOO_LONG;
  volume.cch = static_cast<BYTE>(length);
  std::memcpy(volume.szVolLabel, label, length + 1);
  return DosSetFSInfo(drive, FSIL_VOLSER, &volume, sizeof volume);
}

void RelabelOperation(OperationContext& context) {
  CHAR oldLabel[256] = "";
  WinSendMsg(context.sourceList, DWM_QUERYHEADER, MPVOID, MPFROMP(oldLabel));
  oldLabel[sizeof oldLabel - 1] = '\0';
  ShowNameDialog(kNameRelabel, oldLabel);
  if (dialogMode == 0) return;
  const std::string newLabel = dialogName;
  ULONG drive = 0;
  RunOnMainThread([&] { drive = static_cast<ULONG>(panels[context.sourceIndex].drive); });
  APIRET rc = SetVolumeLabel(drive, newLabel.c_str());
  while (rc != NO_ERROR) {
    const LONG answer =
        ReportOperationError(static_cast<LONG>(rc), oldLabel, newLabel.c_str(), kOpRelabel);
    if (answer != kAnswerRetry) return;
    rc = SetVolumeLabel(drive, newLabel.c_str());
  }
  // Both headers that show the drive carry its new label.
  RunOnMainThread([&] {
    for (int side = 0; side < 2; ++side)
      if (panels[side].loaded && static_cast<ULONG>(panels[side].drive) == drive)
        ShowFreeSpace(panels[side].list, panels[side].drive);
    ShowInfoLine(context.sourceList);
  });
}
