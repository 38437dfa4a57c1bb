// Profiles: application names, case-sensitive keys and byte-exact text values (any byte but
// NUL) in a file a person can read and edit. Every write replaces the file atomically.
#pragma once

#include "pm/pmdef.h"

HINI  PrfOpenProfile(HAB hab, PCSZ hostPath);     // a missing file is created on the first write
BOOL  PrfCloseProfile(HINI ini);
// Answers the bytes copied, the NUL included; the default (or "") when the key is missing.
ULONG PrfQueryProfileString(HINI ini, PCSZ app, PCSZ key, PCSZ defaultValue, PVOID buffer, ULONG cbBuffer);
LONG  PrfQueryProfileInt(HINI ini, PCSZ app, PCSZ key, LONG defaultValue);
// value nullptr removes the key; key nullptr removes the whole application.
BOOL  PrfWriteProfileString(HINI ini, PCSZ app, PCSZ key, PCSZ value);
BOOL  PrfQueryProfileSize(HINI ini, PCSZ app, PCSZ key, PULONG cbData);
BOOL  PrfQueryProfileData(HINI ini, PCSZ app, PCSZ key, PVOID buffer, PULONG cbBuffer);
BOOL  PrfWriteProfileData(HINI ini, PCSZ app, PCSZ key, PVOID data, ULONG cbData);
