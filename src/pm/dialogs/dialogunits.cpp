// Dialog units. Templates are written in dialog units; one unit is 3/2 pixel across and 2 up in
// the normal layout and 2 across and 5/2 up in the large one. A position and a size are
// converted independently, each rounded down (towards minus infinity), so controls of the same
// width in units come out the same width in pixels wherever they stand. The pixel boxes that
// the program's dialogs draw around their groups of controls were placed for exactly this.
#include <atomic>

#include "pm/pmdlg.h"

namespace korvane::pm {
namespace {

std::atomic<bool> largeUnits{false};

// units * numerator / denominator, rounded towards minus infinity.
LONG ScaleDown(LONG units, LONG numerator, LONG denominator) {
  long long product = static_cast<long long>(units) * numerator;
  long long quotient = product / denominator;
  if (product % denominator != 0 && product < 0) --quotient;
  return static_cast<LONG>(quotient);
}

}  // namespace

void SetLargeDialogUnits(bool large) { largeUnits.store(large); }
bool LargeDialogUnits() { return largeUnits.load(); }

LONG DialogUnitsToPixelsX(LONG units) {
  return LargeDialogUnits() ? ScaleDown(units, 2, 1) : ScaleDown(units, 3, 2);
}

LONG DialogUnitsToPixelsY(LONG units) {
  return LargeDialogUnits() ? ScaleDown(units, 5, 2) : ScaleDown(units, 2, 1);
}

}  // namespace korvane::pm
