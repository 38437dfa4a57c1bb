// The settings notebook of the running program, driven through the automation channel: open
// it from the menu, turn its pages, read and set its controls, press its buttons. Header-only.
#pragma once

#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "tests/ui/test_ui_main_harness.h"

namespace korvane::uitest {

constexpr uint32_t kNotebookDialog = 2000;
constexpr uint32_t kUse = 1, kCancel = 2, kSave = 101, kLoad = 102;
// The pages' dialog ids, in the order of their tabs.
constexpr uint32_t kGeneralPage = 2100, kDrivePage = 2200, kArchiverPage = 2300,
                   kUserFunctionPage = 2500, kButtonPage = 2600, kFontPage = 2700;
constexpr uint32_t kPageIds[] = {kGeneralPage,      kDrivePage,  kArchiverPage,
                                 kUserFunctionPage, kButtonPage, kFontPage};

// The keys of a settings file, as a person reads them: "key=value" below the one header.
inline std::map<std::string, std::string> IniKeys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    size_t equals = line.find('=');
    if (line.empty() || line[0] == '[' || line[0] == ';' || equals == std::string::npos) continue;
    keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

class SettingsNotebook {
 public:
  explicit SettingsNotebook(MainWindow& w) : w_(w) {}

  bool Open() {
    if (!w_.MenuCommand("~Korvane", "~Configure")) return Fail(w_.error);
    auto dialog = w_.TopLevel(kNotebookDialog);
    if (!dialog) return Fail("no notebook dialog");
    dialog_ = *dialog;
    auto book = ui().Find([&](const WindowEntry& e) {
      return e.parent == dialog_.hwnd && e.className == "WC_NOTEBOOK";
    });
    if (!book) return Fail("no notebook control");
    book_ = *book;
    return true;
  }
  bool IsOpen() { return w_.TopLevel(kNotebookDialog).has_value(); }

  // Clicks the tab of page 1 to 6.
  bool Turn(int page) {
    Json items = ui().Items(book_.hwnd);
    if (items.contains("tabRects"))
      for (const Json& tab : items["tabRects"])
        if (tab.value("page", 0) == page)
          return ui().Mouse(book_.hwnd, tab.value("x", 0) + tab.value("cx", 0) / 2,
                            tab.value("y", 0) + tab.value("cy", 0) / 2, "click1") &&
                 ui().WaitIdle();
    return Fail("no tab for page " + std::to_string(page) + ": " + items.dump());
  }
  bool TurnTo(uint32_t pageId) {
    for (int i = 0; i < 6; ++i)
      if (kPageIds[i] == pageId) return Turn(i + 1);
    return Fail("no such page");
  }
  int TopPage() { return ui().Items(book_.hwnd).value("page", 0); }

  std::optional<WindowEntry> Page(uint32_t pageId) {
    return ui().FindDescendant(book_.hwnd, pageId);
  }
  std::optional<WindowEntry> Control(uint32_t pageId, uint32_t id) {
    auto page = Page(pageId);
    if (!page) return std::nullopt;
    return ui().FindDescendant(page->hwnd, id);
  }
  uint32_t Hwnd(uint32_t pageId, uint32_t id) {
    auto c = Control(pageId, id);
    return c ? c->hwnd : 0;
  }
  std::string Text(uint32_t pageId, uint32_t id) {
    auto c = Control(pageId, id);
    return c ? c->text : "<no control " + std::to_string(id) + ">";
  }
  // An entry field's text as the field holds it.
  std::string Field(uint32_t pageId, uint32_t id) {
    return ui().Items(Hwnd(pageId, id)).value("text", std::string("<none>"));
  }
  int Checked(uint32_t pageId, uint32_t id) {
    return ui().Items(Hwnd(pageId, id)).value("checked", -1);
  }
  bool Hilited(uint32_t pageId, uint32_t id) {
    return ui().Items(Hwnd(pageId, id)).value("hilite", false);
  }
  std::string SpinValue(uint32_t pageId, uint32_t id) {
    return ui().Items(Hwnd(pageId, id)).value("value", std::string("<none>"));
  }
  std::vector<std::string> ListTexts(uint32_t pageId, uint32_t id) {
    std::vector<std::string> out;
    Json items = ui().Items(Hwnd(pageId, id));
    if (items.contains("items"))
      for (const Json& item : items["items"]) out.push_back(item.value("text", ""));
    return out;
  }
  int ListSelection(uint32_t pageId, uint32_t id) {
    Json items = ui().Items(Hwnd(pageId, id));
    if (items.contains("items"))
      for (size_t i = 0; i < items["items"].size(); ++i)
        if (items["items"][i].value("selected", false)) return static_cast<int>(i);
    return -1;
  }

  bool Click(uint32_t pageId, uint32_t id) {
    auto c = Control(pageId, id);
    if (!c) return Fail("no control " + std::to_string(id));
    return ui().ClickCentre(*c) && ui().WaitIdle();
  }
  // Replaces an entry field's text as a person would: into the field, the old text rubbed out
  // from its end, the new text typed.
  bool SetField(uint32_t pageId, uint32_t id, const std::string& text) {
    auto c = Control(pageId, id);
    if (!c) return Fail("no field " + std::to_string(id));
    if (!ui().Mouse(c->hwnd, 3, c->cy / 2, "click1") || !ui().WaitIdle() || !ui().Key("End"))
      return false;
    for (size_t i = 0, n = Field(pageId, id).size(); i < n; ++i)
      if (!ui().Key("Backspace")) return false;
    return (text.empty() || ui().Text(text)) && ui().WaitIdle();
  }
  // Clicks row k of a list box (its rows hang from the top, one line of its font each).
  bool ClickRow(uint32_t pageId, uint32_t listId, int row) {
    auto list = Control(pageId, listId);
    if (!list) return Fail("no list " + std::to_string(listId));
    const int pitch = Large() ? 20 : 16;
    return ui().Mouse(list->hwnd, 20, list->cy - 2 - row * pitch - pitch / 2, "click1") &&
           ui().WaitIdle();
  }
  // Moves a drop-down list's selection `steps` rows down: it drops, the arrows move, Enter.
  bool StepDropDown(uint32_t pageId, uint32_t id, int steps) {
    if (!Click(pageId, id)) return false;
    for (int i = 0; i < steps; ++i)
      if (!ui().Key("Down")) return false;
    return ui().Key("Enter") && ui().WaitIdle();
  }
  // One press of a spin button's up or down arrow.
  bool Spin(uint32_t pageId, uint32_t id, bool up) {
    auto c = Control(pageId, id);
    if (!c) return Fail("no spin button " + std::to_string(id));
    return ui().Mouse(c->hwnd, c->cx - 3, up ? c->cy * 3 / 4 : c->cy / 4, "click1") &&
           ui().WaitIdle();
  }
  // Use, Save, Load or Cancel.
  bool Press(uint32_t button) {
    auto b = ui().Find([&](const WindowEntry& e) {
      return e.parent == dialog_.hwnd && e.id == button && e.className == "WC_BUTTON";
    });
    if (!b) return Fail("no button " + std::to_string(button));
    return ui().ClickCentre(*b) && ui().WaitIdle();
  }

  bool Large() { return ui().Desktop().value("width", 0) > 850; }
  AutomationClient& ui() { return w_.ui(); }
  const WindowEntry& dialog() const { return dialog_; }
  const WindowEntry& book() const { return book_; }
  bool Fail(const std::string& reason) {
    error = reason;
    return false;
  }
  std::string error;

 private:
  MainWindow& w_;
  WindowEntry dialog_, book_;
};

}  // namespace korvane::uitest
