// Names of the driver's printer data values (all per printer), shared by the driver
// libraries. Values are cleared by writing an empty REG_BINARY value, never deleted.
#pragma once

namespace printer_data {

inline constexpr char kCurrentDevmode[] = "CurrentDevmode";
inline constexpr char kCurrentDefaultDevmode[] = "CurrentDefaultDevMode";
inline constexpr char kPrinterDevmode[] = "PrinterDevmode";
inline constexpr char kPrinterConfig[] = "PrinterConfig";
inline constexpr char kSwEnable[] = "SWEnable";
inline constexpr char kDefDrvCfgData[] = "DefDrvCfgData";
inline constexpr char kDcdConfigFile[] = "DCDConfigFile";
inline constexpr char kDcdShortDesc[] = "DCDShortDesc";
inline constexpr char kPwConfigFlag[] = "PWConfigFlag";
inline constexpr char kPwConfigName[] = "PWConfigName";
inline constexpr char kPwConfigFile[] = "PWConfigFile";
inline constexpr char kCurrentDefaultConfig[] = "CurrentDefaultCONFIG";
inline constexpr char kDcdInstalledDocDefaults[] = "DCD_InstalledDocDefaults";
inline constexpr char kDcdPrtPropOk[] = "DCDPrtPropOK";
inline constexpr char kFontSummaryFile[] = "FontSummaryFile";
inline constexpr char kFontSubstitutes[] = "FontSubstitutes";
inline constexpr char kAlias[] = "ALIAS";
inline constexpr char kAdditionalFonts[] = "AdditionalFonts";
inline constexpr char kDbcsPfm[] = "DBCSpfm";
inline constexpr char kBitmapId[] = "BitmapId";
inline constexpr char kSoftFont[] = "SoftFont";
inline constexpr char kWatermark[] = "Watermark";
inline constexpr char kUserDefForms[] = "UserDefForms";
inline constexpr char kUserAssocForms[] = "UserAssocForms";
inline constexpr char kMacro[] = "Macro";
inline constexpr char kConvertInOwnProcess[] = "ConvertInOwnProcess";
inline constexpr char kShowInstructionsInOwnProcess[] = "ShowInstructionsInOwnProcess";
inline constexpr char kCompress[] = "Compress";
inline constexpr char kOutputRedirect[] = "OutputRedirect";

// The value that the interface library's string 15008 names ("Permission").
inline constexpr unsigned kPermissionNameString = 15008;

// Cleared when the printer is deleted, in this order; the value named by string 15008
// comes last. "CurrentDefaultDevmode" is how this list spells CurrentDefaultDevMode (the
// spooler's value names match without regard to case).
inline constexpr const char* kClearedAtDeletion[] = {
    kFontSubstitutes, kCurrentDevmode,  kPrinterDevmode,       kFontSummaryFile,
    kAlias,           kAdditionalFonts, kBitmapId,             kPrinterConfig,
    kSwEnable,        kDcdConfigFile,   kDcdShortDesc,         kPwConfigFlag,
    kPwConfigName,    kPwConfigFile,    kCurrentDefaultConfig, kDcdInstalledDocDefaults,
    "CurrentDefaultDevmode", kDefDrvCfgData, kDcdPrtPropOk,    kSoftFont,
    kMacro,           kUserDefForms,    kUserAssocForms,       kWatermark,
};

}  // namespace printer_data
