// Ids of the settings notebook (dialog 2000) and its six pages, shared by their templates and
// the procedures that drive them.
#pragma once

#include "pm/pm.h"

// The notebook dialog. The notebook control and the Use button both carry id 1: messages for
// the notebook go to the control, command 1 is the button.
constexpr ULONG IDD_SETTINGS = 2000;
constexpr ULONG ID_SETTINGSBOOK = 1;
constexpr ULONG ID_USE = 1;
constexpr ULONG ID_SAVE = 101;
constexpr ULONG ID_LOAD = 102;
constexpr ULONG ID_CANCEL = 2;

// The pages, in the order of their tabs.
constexpr ULONG IDD_GENERALPAGE = 2100;
constexpr ULONG IDD_DRIVEPAGE = 2200;
constexpr ULONG IDD_ARCHIVERPAGE = 2300;
constexpr ULONG IDD_USERFUNCPAGE = 2500;
constexpr ULONG IDD_BUTTONPAGE = 2600;
constexpr ULONG IDD_FONTPAGE = 2700;

// General page.
constexpr ULONG ID_GENWARNTEXT = 3;
constexpr ULONG ID_GENTEMPTEXT = 4;
constexpr ULONG ID_GENFREETEXT = 6;
constexpr ULONG ID_GENAUTOTEXT = 7;
constexpr ULONG ID_GENLEFTTEXT = 8;
constexpr ULONG ID_GENRIGHTTEXT = 9;
constexpr ULONG ID_GENWARNFILE = 10;
constexpr ULONG ID_GENWARNDIR = 11;
constexpr ULONG ID_GENWARNMULTI = 12;
constexpr ULONG ID_GENTEMPDIR = 13;
constexpr ULONG ID_GENLEFTDIR = 14;
constexpr ULONG ID_GENRIGHTDIR = 15;
constexpr ULONG ID_GENLEFTAUTO = 16;
constexpr ULONG ID_GENRIGHTAUTO = 17;
constexpr ULONG ID_GENDENOM = 19;
constexpr ULONG ID_GENBOXES = 20;
constexpr ULONG ID_GENBYTES = 21;  // 21 + denomination: bytes, kilobytes, megabytes
constexpr ULONG ID_GENKILO = 22;
constexpr ULONG ID_GENMEGA = 23;

// Drive buttons page.
constexpr ULONG ID_DRVLABEL = 202;
constexpr ULONG ID_DRVTARGET = 203;
constexpr ULONG ID_DRVHELP = 204;
constexpr ULONG ID_DRVLABELTEXT = 205;
constexpr ULONG ID_DRVTARGETTEXT = 206;
constexpr ULONG ID_DRVBUTTON1 = 210;  // 210 to 221: driveButtons 0 to 11

// Archivers page.
constexpr ULONG ID_ARCLIST = 301;
constexpr ULONG ID_ARCNAME = 302;
constexpr ULONG ID_ARCNAMETEXT = 303;
constexpr ULONG ID_ARCIDENT = 304;
constexpr ULONG ID_ARCIDENTTEXT = 305;
constexpr ULONG ID_ARCARCHIVETEXT = 306;
constexpr ULONG ID_ARCARCHIVE = 307;
constexpr ULONG ID_ARCARCHIVESW = 308;
constexpr ULONG ID_ARCEXTRACT = 309;
constexpr ULONG ID_ARCEXTRACTSW = 310;
constexpr ULONG ID_ARCLISTCMD = 311;
constexpr ULONG ID_ARCLISTSW = 312;
constexpr ULONG ID_ARCOFFSET = 313;
constexpr ULONG ID_ARCBROWSEARCHIVE = 314;
constexpr ULONG ID_ARCBROWSEEXTRACT = 315;
constexpr ULONG ID_ARCBROWSELIST = 316;
constexpr ULONG ID_ARCHELP = 317;

// User functions page.
constexpr ULONG ID_UFLIST = 501;
constexpr ULONG ID_UFADD = 502;
constexpr ULONG ID_UFDELETE = 503;
constexpr ULONG ID_UFRENAME = 504;
constexpr ULONG ID_UFCMDTEXT = 505;
constexpr ULONG ID_UFCMDLINE = 506;
constexpr ULONG ID_UFBROWSE = 507;
constexpr ULONG ID_UFEXTTEXT = 508;
constexpr ULONG ID_UFEXT = 509;
constexpr ULONG ID_UFFLAG1 = 510;  // 510 to 521: the twelve flags
constexpr ULONG ID_UFHELP = 522;

// Buttons page.
constexpr ULONG ID_BTNINTERNALLIST = 703;
constexpr ULONG ID_BTNUSERLIST = 704;
constexpr ULONG ID_BTNINTERNAL = 705;
constexpr ULONG ID_BTNNOTHING = 706;
constexpr ULONG ID_BTNUSER = 707;
constexpr ULONG ID_BTNHELP = 708;
constexpr ULONG ID_BTNBINDING1 = 750;  // 750 to 797: bindings 0 to 47

// Fonts page.
constexpr ULONG ID_FNTLIST = 801;
constexpr ULONG ID_FNTCURRENTTEXT = 802;
constexpr ULONG ID_FNTPREVIEW = 803;
constexpr ULONG ID_FNTCHANGE = 804;
constexpr ULONG ID_FNTFORETEXT = 805;
constexpr ULONG ID_FNTFORE = 806;
constexpr ULONG ID_FNTBACKTEXT = 807;
constexpr ULONG ID_FNTBACK = 808;
constexpr ULONG ID_FNTHELP = 809;
