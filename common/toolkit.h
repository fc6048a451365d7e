// The printer toolkit ZBQRN4TE and its bridge in the interface library: the tagged lists
// that pass between them, the request types, the feedback commands, and the exports that
// start the toolkit (looked up by name by the dialog library and the sheet engine's
// actions) and that the toolkit calls back.
//
// A tagged list is a run of elements {u16 tag, u16 step = data length + 5, data, one pad
// byte}, each reached from the previous one by its step, ended by the element of tag 0
// (no data, step 5). Numbers are little-endian; texts are ANSI with their NUL.
#pragma once

#include <win/base.h>

inline constexpr char kToolkitFileName[] = "ZBQRN4TE.DLL";
inline constexpr char kToolkitEntryName[] = "ZBToolKit";
inline constexpr char kToolkitFeedbackName[] = "ZBToolKitFeedBack";
inline constexpr char kToolkitInterfaceName[] = "ZBQRN4DA.DLL";

inline constexpr DWORD kTaggedElementOverhead = 5;  // tag, step, pad byte

// Request types.
enum ToolkitRequest : WORD {
  kToolkitRequestOptionsExtra = 1,
  kToolkitRequestOptions = 2,
  kToolkitRequestMacros = 3,
  kToolkitRequestFontOptions = 4,
  kToolkitRequestFonts = 6,
};

// Tags of the request and of the feedback.
enum ToolkitTag : WORD {
  kTagEnd = 0,
  kTagFormat = 1,       // request: format number; feedback: the command (u16)
  kTagMacroType = 2,    // u16
  kTagOne = 3,          // request: the number 1
  kTagPrinter = 4,      // printer name
  kTagInterface = 5,    // "ZBQRN4DA.DLL"
  kTagPort = 6,         // port name
  kTagExtra = 7,        // the caller's extra string
  kTagMacroId = 8,      // u16
  kTagMacroName = 9,    // text
  kTagKind1 = 11,       // 2 bytes: an option value; empty: the kind (1) of the font that follows
  kTagKind3 = 12,       // likewise, kind 3
  kTagKind4 = 13,       // likewise, kind 4
  kTagSoftFontPath = 16,
  kTagSoftFontSecond = 17,
  kTagResultWord = 18,  // u32: address of the caller's u16 result word
  kTagNinetySix = 23,   // request: the number 96
  kTagCartridgePath = 24,
};

// Feedback commands (tag 1 of a feedback list).
enum ToolkitCommand : WORD {
  kToolkitDeleteFonts = 6,
  kToolkitClearFonts = 7,
  kToolkitAddFonts = 8,
  kToolkitDeleteMacros = 9,
  kToolkitClearMacros = 10,
  kToolkitAddMacros = 11,
  kToolkitChooseMacroId = 12,
  kToolkitListFonts = 14,
  kToolkitListMacros = 15,
};

// CallToolKitUtil (owner, printer, request type, extra string, option flag 1, option flag
// 2, macro type): always 1.
typedef DWORD(WINAPI* PFN_CallToolKitUtil)(HWND owner, const char* printerName, WORD requestType, const char* extra,
                                           WORD option1, WORD option2, WORD macroType);
// CallToolKitCommon (owner, printer, port, request type, option flag 1, option flag 2,
// macro type, extra string): 1 when the toolkit reported a change.
typedef DWORD(WINAPI* PFN_CallToolKitCommon)(HWND owner, const char* printerName, const char* port,
                                             WORD requestType, WORD option1, WORD option2, WORD macroType,
                                             const char* extra);
// ZBToolKit (owner, the interface library's module, the locked request).
typedef DWORD(WINAPI* PFN_ZBToolKit)(HWND owner, HMODULE interfaceModule, BYTE* request);
// ZBToolKitFeedBack (ignored, the locked feedback list in a global block): the answer.
typedef DWORD(WINAPI* PFN_ZBToolKitFeedBack)(DWORD ignored, BYTE* list);
