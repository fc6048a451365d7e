// The special converters of the item table: the printer's collections and the record's
// references into them (../collections), and the installed options and the settings
// that depend on the model's resources or span several fields (../device). Each follows
// the routine contract of dcd_items.h.
#pragma once

#include <ui/settings/dcd/engine/dcd_items.h>

#define ZB_DCD_ROUTINE(name) int name(TagStream** stream, DcdContext* context, DWORD tag, const void* parameter)

// Paper selection (parameter: kDcdPaperSelection or kDcdOutputPaperSelection).
struct DcdPaperSelection {
  WORD offset;  // the paper id's field
  bool output;  // the output paper: 0 travels as 0
};
extern const DcdPaperSelection kDcdPaperSelection;
extern const DcdPaperSelection kDcdOutputPaperSelection;
ZB_DCD_ROUTINE(WriteDcdPaperCode);
ZB_DCD_ROUTINE(ReadDcdPaperCode);
ZB_DCD_ROUTINE(WriteDcdPaperName);
ZB_DCD_ROUTINE(ReadDcdPaperName);

// Collections.
ZB_DCD_ROUTINE(WriteDcdUserPapers);
ZB_DCD_ROUTINE(ReadDcdUserPapers);
ZB_DCD_ROUTINE(WriteDcdSpoolerForms);
ZB_DCD_ROUTINE(ReadDcdSpoolerForms);
ZB_DCD_ROUTINE(WriteDcdCustomForms);
ZB_DCD_ROUTINE(ReadDcdCustomForms);
ZB_DCD_ROUTINE(WriteDcdWatermarks);
ZB_DCD_ROUTINE(ReadDcdWatermarks);
ZB_DCD_ROUTINE(WriteDcdMacros);
ZB_DCD_ROUTINE(ReadDcdMacros);
ZB_DCD_ROUTINE(WriteDcdFontFiles);
ZB_DCD_ROUTINE(ReadDcdFontFiles);

// Overlay and watermark selections (parameter: kDcdFirstSide or kDcdSecondSide).
extern const WORD kDcdFirstSide;
extern const WORD kDcdSecondSide;
ZB_DCD_ROUTINE(WriteDcdOverlaySelection);
ZB_DCD_ROUTINE(ReadDcdOverlaySelection);
ZB_DCD_ROUTINE(WriteDcdWatermarkSelection);
ZB_DCD_ROUTINE(ReadDcdWatermarkSelection);

// Installed options.
ZB_DCD_ROUTINE(WriteDcdTrays);
ZB_DCD_ROUTINE(ReadDcdTrays);
ZB_DCD_ROUTINE(WriteDcdOutputOptions);
ZB_DCD_ROUTINE(ReadDcdOutputOptions);
ZB_DCD_ROUTINE(ReadDcdDuplexUnit);  // parameter: the duplex unit's DriverConfigField

// Device items.
LONG AccessPaperSource(DcdContext* context, DWORD set, LONG value);
ZB_DCD_ROUTINE(WriteDcdAutoTrayMedia);
ZB_DCD_ROUTINE(ReadDcdAutoTrayMedia);
ZB_DCD_ROUTINE(WriteDcdCodePages);
ZB_DCD_ROUTINE(ReadDcdCodePages);
ZB_DCD_ROUTINE(WriteDcdDbcsFonts);
ZB_DCD_ROUTINE(ReadDcdDbcsFonts);
ZB_DCD_ROUTINE(WriteDcdTonerMode);
ZB_DCD_ROUTINE(ReadDcdTonerMode);
ZB_DCD_ROUTINE(WriteDcdStapleMode);
ZB_DCD_ROUTINE(ReadDcdStapleMode);
ZB_DCD_ROUTINE(WriteDcdObjectColor);
ZB_DCD_ROUTINE(ReadDcdObjectColor);
ZB_DCD_ROUTINE(WriteDcdScreening);
ZB_DCD_ROUTINE(ReadDcdScreening);
ZB_DCD_ROUTINE(WriteDcdHeldJobUser);
ZB_DCD_ROUTINE(ReadDcdHeldJobUser);
ZB_DCD_ROUTINE(WriteDcdNothing);  // the held-job PIN never travels
ZB_DCD_ROUTINE(ReadDcdHeldJobPin);

// Raw bytes of the record (parameter: DcdByteField).
struct DcdByteField {
  WORD offset;
  bool isSigned;  // exported sign-extended; imported from exactly four bytes
};
ZB_DCD_ROUTINE(WriteDcdByte);
ZB_DCD_ROUTINE(ReadDcdByte);

#undef ZB_DCD_ROUTINE
