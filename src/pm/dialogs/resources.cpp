// The program's resources: dialog and menu templates, the string table and the message table.
// The program registers them at start-up (they are static data of the program); the window
// system finds them by id. Module 0 is the program itself; no other module holds resources.
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "pm/pmdlg.h"
#include "pm/pmwin.h"

namespace korvane::pm {
namespace {

struct Registry {
  std::mutex lock;
  std::map<ULONG, const DialogTemplate*> dialogs;
  std::map<ULONG, const MenuTemplate*> menus;
  std::map<ULONG, std::string> strings;
  std::map<ULONG, std::string> messages;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Copies at most cchMax - 1 bytes and a NUL; answers the bytes copied without the NUL.
LONG CopyResourceText(const std::map<ULONG, std::string>& table, ULONG id, LONG cchMax,
                      PSZ buffer) {
  if (buffer == nullptr || cchMax <= 0) return 0;
  buffer[0] = '\0';
  auto found = table.find(id);
  if (found == table.end()) return 0;
  size_t length = found->second.size();
  if (length > static_cast<size_t>(cchMax - 1)) length = static_cast<size_t>(cchMax - 1);
  std::memcpy(buffer, found->second.data(), length);
  buffer[length] = '\0';
  return static_cast<LONG>(length);
}

}  // namespace

// A later registration under the same id replaces the earlier one, so tests can swap templates.
void RegisterDialogTemplate(const DialogTemplate* dialog) {
  if (dialog == nullptr) return;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.dialogs[dialog->id] = dialog;
}

void RegisterMenuTemplate(const MenuTemplate* menu) {
  if (menu == nullptr) return;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.menus[menu->id] = menu;
}

// nullptr removes the entry.
void RegisterString(ULONG id, PCSZ text) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  if (text == nullptr)
    registry.strings.erase(id);
  else
    registry.strings[id] = text;
}

void RegisterMessage(ULONG id, PCSZ text) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  if (text == nullptr)
    registry.messages.erase(id);
  else
    registry.messages[id] = text;
}

const DialogTemplate* FindDialogTemplate(ULONG id) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto found = registry.dialogs.find(id);
  return found == registry.dialogs.end() ? nullptr : found->second;
}

const MenuTemplate* FindMenuTemplate(ULONG id) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto found = registry.menus.find(id);
  return found == registry.menus.end() ? nullptr : found->second;
}

}  // namespace korvane::pm

// The anchor block is not checked: resources belong to the process, not to a thread, and the
// program loads its class name before some threads have a queue.
LONG WinLoadString(HAB hab, HMODULE module, ULONG id, LONG cchMax, PSZ buffer) {
  if (module != NULLHANDLE) {
    if (buffer != nullptr && cchMax > 0) buffer[0] = '\0';
    return 0;
  }
  auto& registry = korvane::pm::TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  return korvane::pm::CopyResourceText(registry.strings, id, cchMax, buffer);
}

LONG WinLoadMessage(HAB hab, HMODULE module, ULONG id, LONG cchMax, PSZ buffer) {
  if (module != NULLHANDLE) {
    if (buffer != nullptr && cchMax > 0) buffer[0] = '\0';
    return 0;
  }
  auto& registry = korvane::pm::TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  return korvane::pm::CopyResourceText(registry.messages, id, cchMax, buffer);
}
