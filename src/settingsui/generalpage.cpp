// The General page (dialog 2100): the delete warnings, the temporary directory, the start-up
// directories of the two panels, the free-space display and the 3-D boxes.
#include "config/settings.h"
#include "resources/settingsids.h"
#include "settingsui/pages.h"

namespace {

// The entry field's own limit, which the temporary directory keeps.
constexpr LONG kDefaultLimit = 32;
constexpr LONG kAutoReadLimit = 256;

struct CheckSetting {
  ULONG id;
  LONG Settings::*field;
};
const CheckSetting kChecks[] = {
    {ID_GENWARNFILE, &Settings::warnSingleFile}, {ID_GENWARNDIR, &Settings::warnSingleDir},
    {ID_GENWARNMULTI, &Settings::warnMultiple},  {ID_GENDENOM, &Settings::useDenomination},
    {ID_GENBOXES, &Settings::boxes3D},
};

void FillGeneralPage(HWND page) {
  SetItemFonts(page, 3, 24, "10.Helv.Normal");
  for (int side = 0; side < 2; ++side) {
    const ULONG field = side == 0 ? ID_GENLEFTDIR : ID_GENRIGHTDIR;
    ShowInField(page, field, settings.autoReadDir[side], kAutoReadLimit);
    // Only ever checked here: a box checked before a Load stays checked.
    if (settings.autoRead[side] != 0)
      SetCheck(page, side == 0 ? ID_GENLEFTAUTO : ID_GENRIGHTAUTO, 1);
  }
  for (const CheckSetting& check : kChecks) SetCheck(page, check.id, settings.*check.field);
  // Any denomination but bytes and kilobytes shows megabytes, as the free-space display does.
  const SHORT denomination = settings.denomination;
  SetCheck(page, ID_GENBYTES + (denomination == 0 || denomination == 1 ? denomination : 2), 1);
  ShowInField(page, ID_GENTEMPDIR, settings.tempDir, kDefaultLimit);
}

void PaintGeneralPage(HWND page) {
  PaintPage(page,
            {{4, 1, 446, 310, kSunken},
             {11, 8, 330, 76, kSunken},
             {11, 117, 330, 57, kSunken},
             {11, 181, 330, 53, kSunken},
             {11, 241, 330, 64, kSunken}},
            {{6, 1, 624, 388, kSunken},
             {15, 10, 462, 95, kSunken},
             {15, 146, 462, 73, kSunken},
             {15, 226, 462, 66, kSunken},
             {15, 301, 462, 80, kSunken}});
}

}  // namespace

void StoreGeneralPage(HWND page) {
  for (int side = 0; side < 2; ++side) {
    QueryField(page, side == 0 ? ID_GENLEFTDIR : ID_GENRIGHTDIR, settings.autoReadDir[side],
               sizeof settings.autoReadDir[side]);
    settings.autoRead[side] = IsChecked(page, side == 0 ? ID_GENLEFTAUTO : ID_GENRIGHTAUTO);
  }
  for (const CheckSetting& check : kChecks) settings.*check.field = IsChecked(page, check.id);
  settings.denomination = IsChecked(page, ID_GENBYTES) ? 0 : IsChecked(page, ID_GENKILO) ? 1 : 2;
  QueryField(page, ID_GENTEMPDIR, settings.tempDir, sizeof settings.tempDir);
}

MRESULT GeneralPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: FillGeneralPage(page); return MRFROMLONG(FALSE);
    case WM_PAINT: PaintGeneralPage(page); return 0;
    default: return WinDefDlgProc(page, msg, mp1, mp2);
  }
}
