// Windows: creation and destruction with their messages, stale handles, words, texts, family,
// positions, z-order, maximise and minimise, presentation parameters.
#include <cstring>

#include "support/fake_backend.h"
#include "support/pm_fixture.h"

using namespace korvane::testing;

namespace {

// Adds nothing to CoreTest; it gives these tests their own suite name and takes hab_, hmq_ and the
// window helpers from the base.
class Windows : public CoreTest {};

// The filter for comparing life-cycle messages. WM_SHOW and WM_MOVE are in it although no expected
// list names them, so a stray one during creation or destruction fails the test.
const std::vector<ULONG> kLifeMessages = {WM_CREATE, WM_DESTROY, WM_SIZE, WM_SHOW, WM_MOVE};

TEST_F(Windows, CreateSendsCreateThenSizeAndDestroyTellsParentFirst) {
  HWND top = MakeTop();
  HWND a = MakeChild(top, 1, 0, 0, 50, 20);
  HWND b = MakeChild(a, 2, 1, 1, 10, 10);
  // Each window hears its own WM_CREATE and WM_SIZE before the next one is made. Taking the log
  // here also empties it, so the check after the destroy sees only what the destroy sent.
  EXPECT_TRUE(SameMessages({{top, WM_CREATE},
                            {top, WM_SIZE},
                            {a, WM_CREATE},
                            {a, WM_SIZE},
                            {b, WM_CREATE},
                            {b, WM_SIZE}},
                           HeardLog::Take(), kLifeMessages));
  // Only the top window is destroyed by hand. Its child a and grandchild b must go with it, each
  // hearing WM_DESTROY after its own parent.
  ASSERT_TRUE(WinDestroyWindow(top));
  EXPECT_TRUE(SameMessages({{top, WM_DESTROY}, {a, WM_DESTROY}, {b, WM_DESTROY}}, HeardLog::Take(),
                           kLifeMessages));
  for (HWND h : {top, a, b}) EXPECT_FALSE(WinIsWindow(hab_, h));
}

// A parent may still use its children while it hears WM_DESTROY.
HWND g_childSeenInDestroy = 0;
// Starts as FALSE, so the test also fails if ParentProc never hears WM_DESTROY.
BOOL g_childAliveInDestroy = FALSE;
MRESULT ParentProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Looks the child up by id instead of using the stored handle, so both the parent's list of
  // children and the child's handle must still work at this moment. The id 7 must match the one
  // given to MakeChild in the test.
  if (msg == WM_DESTROY) g_childAliveInDestroy = WinIsWindow(0, WinWindowFromID(hwnd, 7));
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(Windows, ChildrenStillExistWhileTheParentHearsDestroy) {
  WinRegisterClass(hab_, "ParentProc", ParentProc, 0, 0);
  HWND top = MakeTop(WS_VISIBLE, 100, 100, "ParentProc");
  g_childSeenInDestroy = MakeChild(top, 7, 0, 0, 5, 5);
  WinDestroyWindow(top);
  EXPECT_TRUE(g_childAliveInDestroy);
  EXPECT_FALSE(WinIsWindow(0, g_childSeenInDestroy));
}

// TRUE from WM_CREATE means "do not create me", the reverse of a success flag; WinCreateWindow
// then returns 0.
MRESULT RefuseCreate(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return MRFROMLONG(TRUE);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(Windows, TrueFromCreateCancelsTheWindow) {
  WinRegisterClass(hab_, "Refuse", RefuseCreate, 0, 0);
  EXPECT_EQ(MakeTop(WS_VISIBLE, 10, 10, "Refuse"), 0u);
  // A class name that was never registered ends the same way, with handle 0.
  EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "NoSuchClass", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr,
                            nullptr),
            0u);
}

// Filled by KeepCreate during WM_CREATE so that the test can look at it after WinCreateWindow has
// returned.
CREATESTRUCT g_cs;
std::string g_csText;
MRESULT KeepCreate(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    g_cs = *(PCREATESTRUCT)mp2;
    // Copying the struct copies only the pointer to the text, so the characters are kept
    // separately. A null text becomes an empty string, because std::string must not be built from
    // a null pointer.
    g_csText = g_cs.pszText ? g_cs.pszText : "";
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(Windows, CreateStructCarriesWhatWasAskedFor) {
  WinRegisterClass(hab_, "KeepCreate", KeepCreate, 0, 0);
  HWND top = MakeTop();
  int data = 5;
  HWND w = WinCreateWindow(top, "KeepCreate", "hello", WS_VISIBLE, 3, 4, 30, 40, top, HWND_TOP, 77,
                           &data, nullptr);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(g_cs.id, 77u);
  EXPECT_EQ(g_cs.x, 3);
  EXPECT_EQ(g_cs.y, 4);
  EXPECT_EQ(g_cs.cx, 30);
  EXPECT_EQ(g_cs.cy, 40);
  EXPECT_EQ(g_cs.hwndParent, top);
  EXPECT_EQ(g_cs.hwndOwner, top);
  // The address itself is compared: the control data pointer must reach WM_CREATE unchanged, not
  // as a pointer to a copy.
  EXPECT_EQ(g_cs.pCtlData, &data);
  EXPECT_EQ(g_csText, "hello");
}

// Every call on a destroyed window's handle fails quietly.
TEST_F(Windows, StaleHandlesFailEverywhere) {
  HWND top = MakeTop();
  HWND w = MakeChild(top, 3, 0, 0, 10, 10);
  WinDestroyWindow(w);
  // A new window may take the same slot; the old handle must still be stale.
  HWND again = MakeChild(top, 3, 0, 0, 10, 10);
  // Same parent, id and place, yet a different handle. This comes first because the checks below
  // would prove nothing if the old handle named the new window.
  ASSERT_NE(again, w);
  SWP swp;
  RECTL r;
  char buf[8];
  ULONG v = 1;
  EXPECT_FALSE(WinIsWindow(hab_, w));
  EXPECT_FALSE(WinDestroyWindow(w));
  EXPECT_FALSE(WinPostMsg(w, WM_USER, 0, 0));
  EXPECT_EQ(WinSendMsg(w, WM_USER, 0, 0), nullptr);
  EXPECT_FALSE(WinSetWindowPos(w, HWND_TOP, 0, 0, 5, 5, SWP_SIZE));
  EXPECT_FALSE(WinQueryWindowPos(w, &swp));
  EXPECT_FALSE(WinQueryWindowRect(w, &r));
  EXPECT_FALSE(WinShowWindow(w, TRUE));
  EXPECT_FALSE(WinEnableWindow(w, TRUE));
  EXPECT_FALSE(WinSetWindowText(w, "x"));
  EXPECT_EQ(WinQueryWindowText(w, sizeof buf, buf), 0);
  // buf was never initialised, so an empty string here means that the failed query still wrote the
  // terminator. Callers may read the buffer without looking at the returned length.
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(WinQueryWindowULong(w, 0), 0u);
  EXPECT_FALSE(WinSetWindowULong(w, 0, 1));
  EXPECT_EQ(WinQueryWindow(w, QW_PARENT), 0u);
  EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, w));
  EXPECT_FALSE(WinSetCapture(HWND_DESKTOP, w));
  EXPECT_FALSE(WinInvalidateRect(w, nullptr, FALSE));
  EXPECT_FALSE(WinUpdateWindow(w));
  EXPECT_EQ(WinBeginPaint(w, 0, nullptr), nullptr);
  EXPECT_EQ(WinGetPS(w), nullptr);
  EXPECT_FALSE(WinSetPresParam(w, PP_FOREGROUNDCOLOR, 4, &v));
  EXPECT_EQ(WinQueryPresParam(w, PP_FOREGROUNDCOLOR, 0, nullptr, 4, &v, 0), 0u);
  EXPECT_EQ(WinStartTimer(hab_, w, 1, 10), 0u);
  EXPECT_EQ(WinSubclassWindow(w, RecordingProc), nullptr);
  EXPECT_EQ(korvane::pm::WindowClassName(w), "");
  // The result has to be looked at: FALSE tells the caller that the window is gone and that there
  // is no thread to run the function on.
  EXPECT_FALSE(korvane::pm::RunOnWindowThread(w, [] {}));
}

TEST_F(Windows, WindowWordsStayInsideTheClassData) {
  HWND top = MakeTop();  // kRecording has 8 bytes of window data
  EXPECT_TRUE(WinSetWindowULong(top, 0, 0xDEADBEEF));
  EXPECT_EQ(WinQueryWindowULong(top, 0), 0xDEADBEEFu);
  // A two-byte word at offset 6 fills bytes 6 and 7, the last place where one fits in the 8 bytes.
  EXPECT_TRUE(WinSetWindowUShort(top, 6, 0x1234));
  EXPECT_EQ(WinQueryWindowUShort(top, 6), 0x1234);
  int x;
  EXPECT_TRUE(WinSetWindowPtr(top, QWL_USER, &x));
  EXPECT_EQ(WinQueryWindowPtr(top, QWL_USER), &x);
  EXPECT_FALSE(WinSetWindowULong(top, 6, 1));  // would run past the 8 bytes
  // With 8-byte pointers a pointer at offset 4 would end at byte 12, so only offset 0 could hold
  // one in this class.
  EXPECT_FALSE(WinSetWindowPtr(top, 4, &x));
  // A read outside the window data gives 0, which looks the same as a stored 0; only the setters
  // report a bad offset.
  EXPECT_EQ(WinQueryWindowULong(top, 100), 0u);
  EXPECT_EQ(WinQueryWindowUShort(top, QWS_ID), 1);
  EXPECT_TRUE(WinQueryWindowULong(top, QWL_STYLE) & WS_VISIBLE);
  // The window remembers the message queue of the thread that created it, here the fixture's.
  EXPECT_EQ(WinQueryWindowULong(top, QWL_HMQ), hmq_);
}

TEST_F(Windows, TextsGoThroughTheProcedureAndAreKept) {
  HWND top = MakeTop();
  EXPECT_TRUE(WinSetWindowText(top, "Korvane"));
  char buf[16];
  // The returned length leaves out the terminator: 7 for "Korvane", although 8 bytes of the buffer
  // are written.
  EXPECT_EQ(WinQueryWindowText(top, sizeof buf, buf), 7);
  EXPECT_STREQ(buf, "Korvane");
  EXPECT_EQ(WinQueryWindowTextLength(top), 7);
  char small[4];
  // A buffer of 4 holds three characters and the terminator. The text is cut to fit and the call
  // returns the 3 characters copied, not the full length of 7.
  EXPECT_EQ(WinQueryWindowText(top, sizeof small, small), 3);
  EXPECT_STREQ(small, "Kor");
  EXPECT_EQ(korvane::pm::StoredWindowText(top), "Korvane");
  // One set and three queries: two for WinQueryWindowText and one for WinQueryWindowTextLength.
  // StoredWindowText reads the kept text without sending anything, so it adds no fourth query.
  EXPECT_TRUE(SameMessages({{top, WM_SETWINDOWPARAMS},
                            {top, WM_QUERYWINDOWPARAMS},
                            {top, WM_QUERYWINDOWPARAMS},
                            {top, WM_QUERYWINDOWPARAMS}},
                           HeardLog::Take(), {WM_SETWINDOWPARAMS, WM_QUERYWINDOWPARAMS}));
  // A null text is accepted and clears the text; it is not treated as an error.
  EXPECT_TRUE(WinSetWindowText(top, nullptr));
  EXPECT_EQ(WinQueryWindowTextLength(top), 0);
}

TEST_F(Windows, FamilyQueriesAndIds) {
  HWND top = MakeTop();
  HWND a = MakeChild(top, 10, 0, 0, 10, 10);
  HWND b = MakeChild(top, 20, 0, 0, 10, 10);  // created last: on top
  // Parent and owner are separate links: this window is a child of the desktop but belongs to top.
  // The checks below rely on the two being different.
  HWND owned = WinCreateWindow(HWND_DESKTOP, kRecording, "", 0, 0, 0, 5, 5, top, HWND_TOP, 5,
                               nullptr, nullptr);
  EXPECT_EQ(WinWindowFromID(top, 10), a);
  EXPECT_EQ(WinWindowFromID(top, 20), b);
  EXPECT_EQ(WinWindowFromID(top, 30), 0u);
  EXPECT_EQ(WinQueryWindow(top, QW_TOP), b);
  EXPECT_EQ(WinQueryWindow(top, QW_BOTTOM), a);
  // QW_NEXT goes down the z-order and QW_PREV goes up, so from b on top the next window is a.
  EXPECT_EQ(WinQueryWindow(b, QW_NEXT), a);
  EXPECT_EQ(WinQueryWindow(a, QW_PREV), b);
  EXPECT_EQ(WinQueryWindow(a, QW_PARENT), top);
  EXPECT_EQ(WinQueryWindow(top, QW_PARENT), HWND_DESKTOP);
  EXPECT_EQ(WinQueryWindow(owned, QW_OWNER), top);
  EXPECT_EQ(WinQueryWindow(owned, QW_PARENT), HWND_DESKTOP);
  EXPECT_TRUE(WinIsChild(a, top));
  // WinIsChild follows parents only; being owned by a window does not make one its child.
  EXPECT_FALSE(WinIsChild(owned, top));
  // Only SWP_ZORDER is set, so the zeros for position and size are ignored and a just moves above
  // b.
  EXPECT_TRUE(WinSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
  EXPECT_EQ(WinQueryWindow(top, QW_TOP), a);
  char name[16];
  // The count follows the same rule as window texts: at most 15 characters fit in 16 bytes beside
  // the terminator, and the count leaves the terminator out.
  EXPECT_EQ(WinQueryClassName(a, sizeof name, name),
            (BOOL)strlen(kRecording) > 15 ? 15 : (BOOL)strlen(kRecording));
  EXPECT_EQ(korvane::pm::WindowClassName(a), kRecording);
  // Destroying the owner leaves the owned window without one.
  WinDestroyWindow(top);
  // The owned window survives because its parent is the desktop; destruction goes down the parent
  // chain, not along ownership.
  EXPECT_TRUE(WinIsWindow(0, owned));
  EXPECT_EQ(WinQueryWindow(owned, QW_OWNER), 0u);
}

TEST_F(Windows, StandardClassesReportTheirWcNames) {
  korvane::pm::RegisterStandardClass(WC_NOTEBOOK, RecordingProc, 0, 0);
  HWND top = MakeTop();
  HWND nb =
      WinCreateWindow(top, WC_NOTEBOOK, "", 0, 0, 0, 5, 5, top, HWND_TOP, 9, nullptr, nullptr);
  ASSERT_NE(nb, 0u);
  // A standard class can be reported in two forms: the readable constant name from WindowClassName
  // and the number after a '#' from WindowClassId.
  EXPECT_EQ(korvane::pm::WindowClassName(nb), "WC_NOTEBOOK");
  EXPECT_EQ(korvane::pm::WindowClassId(nb), "#40");
}

// One case of WinSetWindowPos: the flags and what the window hears.
struct PosCase {
  // Shown in failure messages and also turned into the test's name, so it must be unique among the
  // cases.
  const char* name;
  ULONG fl;
  // x and y count only with SWP_MOVE, cx and cy only with SWP_SIZE. Cases without the flag pass
  // zeros, which must have no effect.
  LONG x, y, cx, cy;
  std::vector<ULONG> messages;  // what the window hears, among WM_SIZE, WM_MOVE, WM_SHOW
  // The window starts as 30 by 40, so a size change reports 30 | 40 << 16, which is 2621470. The
  // -1 is never compared, because those cases expect no WM_SIZE.
  long oldSize;                 // mp1 of WM_SIZE: old cx | cy << 16 (-1 none)
};

class SetWindowPos : public CoreTest, public ::testing::WithParamInterface<PosCase> {};

TEST_P(SetWindowPos, SendsWhatChanged) {
  const PosCase& c = GetParam();
  HWND top = MakeTop(WS_VISIBLE, 300, 300);
  // The child starts hidden, at (10, 20) and 30 by 40. The expected values in the cases and the
  // checks at the end are built on these numbers, so change them together.
  HWND w = MakeChild(top, 1, 10, 20, 30, 40, 0);
  // Throws away the messages from creation, which include a WM_SIZE that would be counted as an
  // answer to the call under test.
  HeardLog::Take();
  // HWND_TOP is passed in every case, but no case sets SWP_ZORDER, so it plays no part here.
  ASSERT_TRUE(WinSetWindowPos(w, HWND_TOP, c.x, c.y, c.cx, c.cy, c.fl));
  std::vector<Heard> got;
  for (const Heard& r : HeardLog::Take())
    if (r.hwnd == w && (r.msg == WM_SIZE || r.msg == WM_MOVE || r.msg == WM_SHOW)) got.push_back(r);
  // Must stop the test on a mismatch, because the loop below indexes c.messages by the position in
  // got.
  ASSERT_EQ(got.size(), c.messages.size()) << c.name;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].msg, c.messages[i]) << c.name << " #" << i;
    if (got[i].msg == WM_SIZE) {
      EXPECT_EQ((long)got[i].mp1, c.oldSize) << c.name;
      EXPECT_EQ(got[i].mp2, (uintptr_t)MPFROM2SHORT(c.cx, c.cy)) << c.name;
    }
  }
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(w, &swp));
  // Without SWP_MOVE the window must stay at (10, 20): the "size" case passes 0, 0 and must not
  // end up there.
  if (c.fl & SWP_MOVE) {
    EXPECT_EQ(swp.x, c.x);
    EXPECT_EQ(swp.y, c.y);
  } else {
    EXPECT_EQ(swp.x, 10);
    EXPECT_EQ(swp.y, 20);
  }
  EXPECT_EQ(swp.cx, (c.fl & SWP_SIZE) ? c.cx : 30);
  // The parent is visible, so the answer depends on the child's own state alone, and only SWP_SHOW
  // may have changed that.
  EXPECT_EQ(WinIsWindowVisible(w), (c.fl & SWP_SHOW) != 0);
}

// "same size" and "same place" set a flag but pass the current values, and then nothing may be
// sent. When several things change in one call, the order is always size, move, show, whatever
// order the flags are written in.
INSTANTIATE_TEST_SUITE_P(
    Flags, SetWindowPos,
    ::testing::Values(PosCase{"size", SWP_SIZE, 0, 0, 50, 60, {WM_SIZE}, (long)(30 | 40 << 16)},
                      PosCase{"same size", SWP_SIZE, 0, 0, 30, 40, {}, -1},
                      PosCase{"move", SWP_MOVE, 5, 6, 0, 0, {WM_MOVE}, -1},
                      PosCase{"same place", SWP_MOVE, 10, 20, 0, 0, {}, -1},
                      PosCase{"move and size",
                              SWP_MOVE | SWP_SIZE,
                              1,
                              2,
                              3,
                              4,
                              {WM_SIZE, WM_MOVE},
                              (long)(30 | 40 << 16)},
                      PosCase{"show", SWP_SHOW, 0, 0, 0, 0, {WM_SHOW}, -1},
                      PosCase{"all",
                              SWP_SHOW | SWP_MOVE | SWP_SIZE,
                              7,
                              8,
                              9,
                              10,
                              {WM_SIZE, WM_MOVE, WM_SHOW},
                              (long)(30 | 40 << 16)},
                      PosCase{"nothing", 0, 0, 0, 0, 0, {}, -1}),
    [](const ::testing::TestParamInfo<PosCase>& i) {
      std::string n = i.param.name;
      // GoogleTest allows only letters, digits and underscores in a parameter name, so "move and
      // size" becomes "move_and_size".
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

SWP g_minmax;
int g_minmaxCount = 0;
MRESULT MinMaxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_MINMAXFRAME) {
    // Takes a copy because mp1 points to a structure of the sender, and the test reads it after
    // the call has returned.
    g_minmax = *(PSWP)mp1;
    g_minmaxCount++;
  }
  // Passing everything on to RecordingProc puts the messages in HeardLog too, so the tests can
  // check where WM_MINMAXFRAME comes among the others.
  return RecordingProc(hwnd, msg, mp1, mp2);
}

TEST_F(Windows, MaximiseAndRestoreKeepTheRestoreRectangle) {
  WinRegisterClass(hab_, "MinMax", MinMaxProc, 0, 0);
  HWND top = WinCreateWindow(HWND_DESKTOP, "MinMax", "", WS_VISIBLE, 100, 50, 400, 300, 0, HWND_TOP,
                             1, nullptr, nullptr);
  HeardLog::Take();
  ASSERT_TRUE(WinSetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE));
  EXPECT_EQ(g_minmaxCount, 1);
  EXPECT_TRUE(g_minmax.fl & SWP_MAXIMIZE);
  // The window heard WM_MINMAXFRAME before the size changed.
  EXPECT_TRUE(SameMessages({{top, WM_MINMAXFRAME}, {top, WM_SIZE}, {top, WM_MOVE}},
                           HeardLog::Take(), {WM_MINMAXFRAME, WM_SIZE, WM_MOVE}));
  SWP swp;
  WinQueryWindowPos(top, &swp);
  EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
  // The maximised size is 1024 by 768; the zeros passed with SWP_MAXIMIZE are not used as a size.
  EXPECT_EQ(swp.cx, 1024);
  EXPECT_EQ(swp.cy, 768);
  EXPECT_TRUE(WinQueryWindowULong(top, QWL_STYLE) & WS_MAXIMIZED);

  // Minimising from maximised keeps the rectangle from before the maximise.
  ASSERT_TRUE(WinSetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE));
  WinQueryWindowPos(top, &swp);
  EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
  // Minimised and maximised exclude each other: entering one state clears the flag of the other.
  EXPECT_FALSE(swp.fl & SWP_MAXIMIZE);
  ASSERT_TRUE(WinSetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE));
  WinQueryWindowPos(top, &swp);
  EXPECT_FALSE(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
  // Restoring goes straight back to (100, 50) and 400 by 300. Had the minimise saved the rectangle
  // it found, 1024 by 768 would come back instead.
  EXPECT_EQ(swp.x, 100);
  EXPECT_EQ(swp.y, 50);
  EXPECT_EQ(swp.cx, 400);
  EXPECT_EQ(swp.cy, 300);
  // Maximise and restore as the program's start-up does it, with zeros and SWP_MOVE |
  // SWP_SIZE: the zeros do not count, the saved rectangle does.
  WinSetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_MOVE | SWP_SIZE);
  WinQueryWindowPos(top, &swp);
  EXPECT_EQ(swp.cx, 1024);
  WinSetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_MOVE | SWP_SIZE);
  WinQueryWindowPos(top, &swp);
  EXPECT_EQ(swp.x, 100);
  EXPECT_EQ(swp.cx, 400);
  EXPECT_EQ(swp.cy, 300);
}

TEST_F(Windows, ShowEnableAndVisibilityFollowTheParents) {
  HWND top = MakeTop(0);
  HWND c = MakeChild(top, 1, 0, 0, 10, 10);
  EXPECT_FALSE(WinIsWindowVisible(c));  // the parent is hidden
  // Only the parent is shown. The child was visible in its own right all along, so it appears
  // without a call of its own.
  WinShowWindow(top, TRUE);
  EXPECT_TRUE(WinIsWindowVisible(c));
  HeardLog::Take();
  EXPECT_TRUE(WinEnableWindow(top, FALSE));
  EXPECT_FALSE(WinIsWindowEnabled(top));
  EXPECT_TRUE(WinIsWindowEnabled(c));  // its own state; input is what the parent stops
  // The third value is the message's mp1, the new state. The child is not listed because it is not
  // told about its parent.
  EXPECT_TRUE(SameMessages({{top, WM_ENABLE, FALSE}}, HeardLog::Take(), {WM_ENABLE}));
  EXPECT_TRUE(WinEnableWindow(top, FALSE));  // no change: nothing heard
  EXPECT_TRUE(SameMessages({}, HeardLog::Take(), {WM_ENABLE}));
  // Object windows are never shown.
  HWND obj = WinCreateWindow(HWND_OBJECT, kRecording, "", WS_VISIBLE, 0, 0, 0, 0, 0, HWND_TOP, 1002,
                             nullptr, nullptr);
  ASSERT_NE(obj, 0u);
  EXPECT_FALSE(WinIsWindowVisible(obj));
  // Neither WS_VISIBLE at creation nor an explicit show makes it visible, since its parent is
  // HWND_OBJECT and not the desktop.
  WinShowWindow(obj, TRUE);
  EXPECT_FALSE(WinIsWindowVisible(obj));
  EXPECT_EQ(WinQueryWindow(obj, QW_PARENT), HWND_OBJECT);
}

TEST_F(Windows, MapPointsAndWindowFromPoint) {
  HWND top = WinCreateWindow(HWND_DESKTOP, kRecording, "", WS_VISIBLE, 100, 200, 300, 300, 0,
                             HWND_TOP, 1, nullptr, nullptr);
  HWND c = MakeChild(top, 1, 10, 20, 50, 50);
  HWND g = MakeChild(c, 2, 5, 5, 10, 10);
  POINTL p{1, 2};
  // Each step up adds the window's position in its parent: (1, 2) in g is (6, 7) in c, (16, 27) in
  // top and (116, 227) on the desktop.
  WinMapWindowPoints(g, HWND_DESKTOP, &p, 1);
  EXPECT_EQ(p.x, 116);
  EXPECT_EQ(p.y, 227);
  // Maps the result of the first call back down, into c: 116 - 100 - 10 = 6 and 227 - 200 - 20 =
  // 7.
  WinMapWindowPoints(HWND_DESKTOP, c, &p, 1);
  EXPECT_EQ(p.x, 6);
  EXPECT_EQ(p.y, 7);
  // This point in top is (6, 6) in c and (1, 1) in g, so both contain it. TRUE searches down to
  // the deepest window, while FALSE stops at the direct children.
  POINTL in{16, 26};
  EXPECT_EQ(WinWindowFromPoint(top, &in, TRUE), g);
  EXPECT_EQ(WinWindowFromPoint(top, &in, FALSE), c);
  // Lies outside top, which is 300 wide, so the answer is 0 and not top itself.
  POINTL out{400, 0};
  EXPECT_EQ(WinWindowFromPoint(top, &out, TRUE), 0u);
}

// Presentation parameters are inherited down the parent chain up to the top-level window.
TEST_F(Windows, PresParamsInheritAndAnnounceChanges) {
  HWND top = MakeTop();
  HWND client = MakeChild(top, 1, 0, 0, 50, 50);
  HWND list = MakeChild(client, 2, 0, 0, 10, 10);
  HWND own = MakeChild(client, 3, 0, 0, 10, 10);
  LONG red = CLR_RED;
  // own sets a colour of its own before the log is emptied. It still inherits the font, but later
  // changes of the client's colour must pass it by.
  WinSetPresParam(own, PP_FOREGROUNDCOLORINDEX, sizeof red, &red);
  HeardLog::Take();
  const char font[] = "10.System VIO";
  // The size counts the terminator, 14 bytes for this font, and the query below returns the same
  // 14.
  ASSERT_TRUE(WinSetPresParam(client, PP_FONTNAMESIZE, sizeof font, (PVOID)font));
  // Parents first; among siblings the top of the z-order (created last) first.
  EXPECT_TRUE(SameMessages({{client, WM_PRESPARAMCHANGED, PP_FONTNAMESIZE},
                            {own, WM_PRESPARAMCHANGED},
                            {list, WM_PRESPARAMCHANGED}},
                           HeardLog::Take(), {WM_PRESPARAMCHANGED}));
  char buf[32] = {};
  ULONG found = 0;
  EXPECT_EQ(WinQueryPresParam(list, PP_FONTNAMESIZE, 0, &found, sizeof buf, buf, 0), sizeof font);
  EXPECT_STREQ(buf, font);
  EXPECT_EQ(found, (ULONG)PP_FONTNAMESIZE);
  // QPF_NOINHERIT looks at the window alone. The list has no font of its own, so the answer is 0
  // although the client has one.
  EXPECT_EQ(WinQueryPresParam(list, PP_FONTNAMESIZE, 0, &found, sizeof buf, buf, QPF_NOINHERIT),
            0u);
  // Inheritance only runs downwards: the parent of the window that was set does not get the value.
  EXPECT_EQ(WinQueryPresParam(top, PP_FONTNAMESIZE, 0, &found, sizeof buf, buf, 0), 0u);

  // A window that sets the id itself is not told when its parent changes it.
  LONG blue = CLR_BLUE;
  WinSetPresParam(client, PP_FOREGROUNDCOLORINDEX, sizeof blue, &blue);
  EXPECT_TRUE(SameMessages({{client, WM_PRESPARAMCHANGED}, {list, WM_PRESPARAMCHANGED}},
                           HeardLog::Take(), {WM_PRESPARAMCHANGED}));
  LONG got = 0;
  // Two ids are asked for in turn. own has no PP_FOREGROUNDCOLOR, so the second id answers, and
  // found says which one did. Its own red wins over the client's blue.
  EXPECT_EQ(WinQueryPresParam(own, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, &found, 4, &got, 0),
            4u);
  EXPECT_EQ(found, (ULONG)PP_FOREGROUNDCOLORINDEX);
  EXPECT_EQ(got, CLR_RED);
  // The flag turns the colour index stored under the first id into an RGB value, so the caller
  // need not know which form was set.
  EXPECT_EQ(WinQueryPresParam(list, PP_FOREGROUNDCOLORINDEX, 0, &found, 4, &got, QPF_ID1COLORINDEX),
            4u);
  EXPECT_EQ(got, 0x0000FF);  // blue as RGB
  EXPECT_TRUE(WinRemovePresParam(client, PP_FOREGROUNDCOLORINDEX));
  // The list only borrowed the client's colour, so it has none once the client drops it. A second
  // removal then returns FALSE.
  EXPECT_EQ(WinQueryPresParam(list, PP_FOREGROUNDCOLORINDEX, 0, &found, 4, &got, 0), 0u);
  EXPECT_FALSE(WinRemovePresParam(client, PP_FOREGROUNDCOLORINDEX));
  // Bad arguments get a clear no.
  EXPECT_FALSE(WinSetPresParam(client, PP_FONTNAMESIZE, 5, nullptr));
  EXPECT_EQ(WinQueryPresParam(list, PP_FONTNAMESIZE, 0, &found, 0, buf, 0), 0u);
}

TEST_F(Windows, PresParamsFromCreation) {
  // Two records: a colour index and a font; the list's cb counts both.
  alignas(4) BYTE block[64] = {};
  // Records start after the first four bytes, which are filled in last, when the total is known.
  ULONG off = 4;
  // Appends one record: id, byte count, data. Records follow each other without padding, so the
  // next one may start at an odd offset; memcpy avoids unaligned writes.
  auto put = [&](ULONG id, const void* data, ULONG cb) {
    memcpy(block + off, &id, 4);
    memcpy(block + off + 4, &cb, 4);
    memcpy(block + off + 8, data, cb);
    off += 8 + cb;
  };
  LONG green = CLR_GREEN;
  put(PP_BACKGROUNDCOLORINDEX, &green, 4);
  put(PP_FONTNAMESIZE, "8.Helv", 7);
  // The total leaves out its own four bytes: 8 + 4 for the colour and 8 + 7 for the font make 27.
  ULONG total = off - 4;
  memcpy(block, &total, 4);
  HWND top =
      WinCreateWindow(HWND_DESKTOP, kRecording, "", 0, 0, 0, 5, 5, 0, HWND_TOP, 1, nullptr, block);
  ASSERT_NE(top, 0u);
  LONG got = 0;
  char font[16];
  EXPECT_EQ(WinQueryPresParam(top, PP_BACKGROUNDCOLORINDEX, 0, nullptr, 4, &got, 0), 4u);
  EXPECT_EQ(got, CLR_GREEN);
  EXPECT_EQ(WinQueryPresParam(top, PP_FONTNAMESIZE, 0, nullptr, sizeof font, font, 0), 7u);
  EXPECT_STREQ(font, "8.Helv");
  // A list whose record runs past its end is cut there.
  ULONG bad[4] = {12, PP_FONTNAMESIZE, 1000, 0};
  HWND w =
      WinCreateWindow(HWND_DESKTOP, kRecording, "", 0, 0, 0, 5, 5, 0, HWND_TOP, 1, nullptr, bad);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(WinQueryPresParam(w, PP_FONTNAMESIZE, 0, nullptr, sizeof font, font, 0), 0u);
}

TEST_F(Windows, SnapshotListsParentsBeforeChildren) {
  HWND top = MakeTop();
  WinSetWindowText(top, "Main");
  HWND c = MakeChild(top, 42, 3, 4, 10, 10);
  HWND obj = WinCreateWindow(HWND_OBJECT, kRecording, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1002, nullptr,
                             nullptr);
  auto tree = korvane::pm::SnapshotWindowTree();
  // -1 means not found, so the ASSERTs below catch a missing window before its index is used.
  int iTop = -1, iChild = -1, iObj = -1;
  for (size_t i = 0; i < tree.size(); ++i) {
    if (tree[i].hwnd == top) iTop = (int)i;
    if (tree[i].hwnd == c) iChild = (int)i;
    if (tree[i].hwnd == obj) iObj = (int)i;
  }
  ASSERT_GE(iTop, 0);
  ASSERT_GT(iChild, iTop);
  ASSERT_GE(iObj, 0);
  EXPECT_EQ(tree[iTop].text, "Main");
  EXPECT_EQ(tree[iChild].id, 42u);
  EXPECT_EQ(tree[iChild].parent, top);
  EXPECT_EQ(tree[iChild].x, 3);
  // dx and dy are the far edges, not the width and height: 3 + 10 = 13 and 4 + 10 = 14.
  EXPECT_EQ(tree[iChild].dx, 13);
  EXPECT_EQ(tree[iChild].dy, 14);
  EXPECT_TRUE(tree[iChild].visible);
  EXPECT_EQ(tree[iObj].parent, HWND_OBJECT);
  EXPECT_FALSE(tree[iObj].visible);
}

}  // namespace

namespace {

TEST_F(Windows, AskingForTheCurrentStateChangesNothing) {
  WinRegisterClass(hab_, "MinMax", MinMaxProc, 0, 0);
  HWND top = WinCreateWindow(HWND_DESKTOP, "MinMax", "", WS_VISIBLE, 100, 50, 400, 300, 0, HWND_TOP,
                             1, nullptr, nullptr);
  // The count lives on between tests in the same process, so it starts again from zero here.
  g_minmaxCount = 0;
  WinSetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);  // neither minimised nor maximised
  EXPECT_EQ(g_minmaxCount, 0);
  WinSetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE);
  WinSetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE);
  // The second maximise finds the window maximised already and sends nothing, so the count stays
  // at 1.
  EXPECT_EQ(g_minmaxCount, 1);
  SWP swp;
  WinQueryWindowPos(top, &swp);
  EXPECT_EQ(swp.cx, 1024);
}

TEST_F(Windows, TheFirstWindowShownBecomesActive) {
  // The test needs a desktop with nothing active; otherwise showing the first window would not
  // have to activate it.
  ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), 0u);
  HWND a = MakeTop(0);
  HWND b = MakeTop(0);
  WinShowWindow(a, TRUE);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);
  WinShowWindow(b, TRUE);  // something is active already
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
  // Hiding the active window hands the activation on.
  WinShowWindow(a, FALSE);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b);
}

// An owned top-level window stands above its owner whatever moves the owner or it: a progress
// dialog owned by the main client must stay reachable when the frame is clicked or activated.
struct OwnerCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture and get the windows they
  // work on as arguments.
  void (*act)(HWND frame, HWND dialog, HWND question);
};
// Walks down from the top and remembers the window before. It also returns NULLHANDLE when hwnd is
// not a child of the desktop.
HWND Above(HWND hwnd) {  // the next window up the z-order, NULLHANDLE at the top
  HWND above = NULLHANDLE;
  for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
    if (h == hwnd) return above;
    above = h;
  }
  return NULLHANDLE;
}
// A smaller number is higher up, so EXPECT_LT reads as "stands above". For a window that is not on
// the desktop it returns the number of windows there.
int Depth(HWND hwnd) {  // 0 at the top
  int depth = 0;
  for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h && h != hwnd;
       h = WinQueryWindow(h, QW_NEXT))
    ++depth;
  return depth;
}

TEST_F(Windows, OwnedWindowsStayAboveTheirOwners) {
  // The first three cases move the owner, the last three move an owned window against the rule. In
  // each the order must end up as question, dialog, frame from the top down.
  const OwnerCase cases[] = {
      {"the owner raised by a z-order move",
       [](HWND frame, HWND, HWND) { WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER); }},
      {"the owner activated",
       [](HWND frame, HWND, HWND) { WinSetActiveWindow(HWND_DESKTOP, frame); }},
      {"the owner activated by a z-order move that activates",
       [](HWND frame, HWND, HWND) {
         WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
       }},
      {"the owned window sent to the bottom",
       [](HWND, HWND dialog, HWND) {
         WinSetWindowPos(dialog, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
       }},
      {"the owned window put behind its owner",
       [](HWND frame, HWND dialog, HWND) {
         WinSetWindowPos(dialog, frame, 0, 0, 0, 0, SWP_ZORDER);
       }},
      {"the question over the dialog sent to the bottom",
       [](HWND, HWND, HWND question) {
         WinSetWindowPos(question, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
       }},
  };
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND other = MakeTop();  // a window nobody owns, above them all at the start
    HWND frame = MakeTop();
    HWND client = MakeChild(frame, 0x8008, 0, 0, 100, 50);
    // The owner is the client, a child of the frame, not the frame itself. The z-order rule
    // therefore has to work from the owner to the top-level window that contains it.
    HWND dialog = WinCreateWindow(HWND_DESKTOP, kRecording, "dialog", WS_VISIBLE, 20, 20, 50, 30,
                                  client, HWND_TOP, 300, nullptr, nullptr);
    // Owned by the dialog, which is owned in turn, so the rule must hold over two levels.
    HWND question = WinCreateWindow(HWND_DESKTOP, kRecording, "question", WS_VISIBLE, 30, 30, 40,
                                    20, dialog, HWND_TOP, 99, nullptr, nullptr);
    // Starts with the unrelated window on top. When the frame is raised over it, the dialog and
    // the question must come along too.
    WinSetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    Drain();
    c.act(frame, dialog, question);
    Drain();
    EXPECT_LT(Depth(dialog), Depth(frame));
    EXPECT_LT(Depth(question), Depth(dialog));
    // The three stay together: what the frame owns stands right above it.
    EXPECT_EQ(Above(frame), dialog);
    EXPECT_EQ(Above(dialog), question);
    // Goes from the owned windows to the owner, and the client goes with its frame. Windows left
    // over would still stand in the z-order when the next case runs.
    for (HWND h : {question, dialog, frame, other}) WinDestroyWindow(h);
    Drain();
  }
}

}  // namespace
