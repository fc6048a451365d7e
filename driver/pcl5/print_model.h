// The PCL5 print model that every PCL5 and HP-GL/2 writer shares: the switch between
// PCL5 and HP-GL/2 within a page (with the HP-GL/2 set-up of its first entry), the logical
// operation of PCL5, HP-GL/2 and PCL XL, the HP-GL/2 input window, the 21 PCL palettes of
// a colour job in 11 slot groups reused by content, the colour adjustments of a new
// palette, and the restore of the default colour. Each routine compares with the caches
// of the device record and writes only what changes the printer's state.
#pragma once

#include "driver/pdev.h"

// hpglMode values.
inline constexpr WORD kHpglUnused = 0;
inline constexpr WORD kHpglNotSetUp = 0xFFFF;
inline constexpr WORD kHpglActive = 1;
inline constexpr WORD kHpglInPcl = 2;

// ropCache value after an overlay: no logical operation is known.
inline constexpr WORD kRopUnknown = 256;

// The 25-byte HP-GL/2 comment that marks the driver's HP-GL/2.
inline constexpr char kHpglComment[] = "CO\"Zembrik Enhanced GL/2\"";
static_assert(sizeof kHpglComment - 1 == 25);

// Palette slot groups, by the objects that use them.
enum PaletteGroup : int {
  kGroupSolidFill = 0,
  kGroupBrushPalette = 1,
  kGroupHatch = 2,
  kGroupImage1 = 3,
  kGroupImage4 = 4,
  kGroupImage8 = 5,
  kGroupDirect = 6,
  kGroupTwoColourCopy = 7,
  kGroupText = 8,
  kGroupPen = 9,
  kGroupDevice = 10,
};

// The palette slot store holds the groups' stored entries and after them one byte per
// slot: how the slot's palette was configured.
inline constexpr ULONG kPaletteSlotConfigOffset = kPaletteSlotStoreSize;
inline constexpr ULONG kPaletteSlotStoreBlockSize = kPaletteSlotStoreSize + kPaletteSlots;

// on: enters HP-GL/2, setting it up on its first entry since a reset (returns 1 then);
// off: returns to PCL5. Nothing for a record that does not use HP-GL/2. Else 0.
int SetHpgl2Mode(DriverPdev* pdev, bool on);
// final: "\e%0A" and HP-GL/2 must be set up again; not final: logical operation 240 and
// back to PCL5.
void LeaveHpgl2(DriverPdev* pdev, bool final);
// Logical operation of vector output (PCL5 with HP-GL/2 or PCL XL); a binary raster
// operation (isRop3 false, 0 to 16) is first turned into its ROP3.
void SetVectorRop(DriverPdev* pdev, bool isRop3, SHORT rop);
// The pattern-and-destination ROP3 of a binary raster operation (1 to 16; any other
// value counts as copy-pen).
BYTE Rop2ToRop3(int rop2);
// The ROP4 of a mix: the ROP3 of its foreground operation (low byte) in the low byte and
// that of its background operation in the high byte; 0xAA there marks a transparent
// background.
ROP4 MixToRop4(MIX mix);
// PCL5 logical operation.
void SetPclRop(DriverPdev* pdev, WORD rop3);
// HP-GL/2 input window of a rectangle in device dots; null restores the default window.
void SetHpgl2InputWindow(DriverPdev* pdev, const RECTL* rect);

// Makes the PCL palette that holds exactly these entries ({red, green, blue, fourth
// byte} each; none with count 0) the active palette, reusing a palette of the group by
// content or creating or replacing one. Returns the slot (the palette id), -1 when the
// record has no palettes of that group.
int SelectPaletteSlot(DriverPdev* pdev, int group, const DWORD* entries, SHORT count, bool returnToHpgl,
                      bool stayInPcl, SHORT rop3);
// The colour adjustments of object colour group 1 (text), 2 (graphics) or 3 (images).
void SendObjectAdjustments1(DriverPdev* pdev);
void SendObjectAdjustments2(DriverPdev* pdev);
void SendObjectAdjustments3(DriverPdev* pdev);
// Every selected slot becomes merely defined.
void DemoteSelectedSlots(DriverPdev* pdev);
// The text colour slots are forgotten.
void ClearTextColorSlots(DriverPdev* pdev);
// Back to the simple black-and-white palette when a solid colour left it changed.
void RestoreDefaultColor(DriverPdev* pdev);
// The palette store, slot states and ages are emptied (a colour job's document start,
// and the end of a PCL overlay).
void ClearPaletteSlots(DriverPdev* pdev);
// The HP-GL/2 state block is cleared, its kept line type returned to the list.
void ClearHpglState(DriverPdev* pdev);
