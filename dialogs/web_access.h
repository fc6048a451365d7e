// Opening a printer's web pages from the document sheet: the web-access values of the
// printer's manufacturer, the web-address library ZBQRN4TD that turns a topic into an
// address, the redirect page written into the temporary folder and the browser started on
// it through the command interpreter. No address is built in.
#pragma once

#include <common/sheet_state.h>
#include <win/base.h>
#include <win/window.h>

#include <string>

inline constexpr int kWebFailure = 37;     // memory or the web-address library failed (string 6549)
inline constexpr int kNoHtmlProgram = 38;  // nothing opens HTML pages (string 6548)

// The manufacturer's web-access values, as the URL dialog keeps them: the
// configuration file's path, then the IsSupported text.
inline constexpr DWORD kWebPathChars = 256;  // 512 bytes
inline constexpr DWORD kWebSupportedChars = 2;  // 4 bytes
struct WebAccessValues {
  WCHAR configurationFile[kWebPathChars];
  WCHAR isSupported[kWebSupportedChars];
};
static_assert(sizeof(WebAccessValues) == 516);
inline constexpr DWORD kReadIsSupported = 1, kReadConfigurationFile = 2;

// Shows message 37 or 38 (caption 6137) over `owner`.
void ShowWebMessage(HWND owner, int code);

// Reads the values `what` names into `values` (each ended within its field): 0, also
// when the manufacturer has no key (nothing read), -1 when a read fails.
int ReadWebAccessKey(DWORD what, WebAccessValues* values, const WCHAR* manufacturer);
// Writes `values`' path as ConfigurationFile into the manufacturer's key, which must
// exist, and logs the value as installed for the printer: 0, or -1 when the key is
// missing or the write is refused.
int WriteWebAccessKey(const WebAccessValues* values, const WCHAR* manufacturer, HANDLE printer);

// The program registered to open HTML pages: 1 when ".htm" names an open command, 2 when
// only ".html" does, else 0. `program` (MAX_PATH characters) gets the command's program
// when that file can be opened, else is emptied.
int FindHtmlOpenCommand(WCHAR* program, size_t size);

// The first language of the version resource of `fileName` in the dialog library's
// folder (0 when there is none), and the web-address library's index for it.
WORD GetLanguageLibraryLangId(const char* fileName);
int GetWebLanguageIndex(const char* fileName);
// The web-address library's product code for the model word 36.
int WebProductCode(WORD modelWord36);

// The address of `topic` (`url`, 256 characters, ended): 0, or 37 after showing it.
int GetWebTopicUrl(SheetState* sheet, HWND owner, int topic, WORD languageId, int product, WCHAR* url,
                   const WCHAR* manufacturer);

// The address as it may stand in the redirect page: an http or https address with a host,
// what RFC 3986 does not allow percent-escaped as UTF-8 and "&" written "&amp;". False for
// anything else (empty, another scheme, a broken character).
bool MakeRedirectAddress(const WCHAR* url, std::string* out);

// Writes the redirect page to `address` into the temporary folder as ZkReDir.htm, or the
// first of ZkReDir1.html to ZkReDir9.html that can be created, and logs it as installed;
// `pagePath` (MAX_PATH characters) gets its path. False when no page was written.
bool WriteRedirectPage(const std::string& address, WCHAR* pagePath, size_t size, HANDLE printer);

// A topic button was pressed: the topic's address is opened in the browser through the
// redirect page; each failure shows its message.
void OpenWebTopic(HWND page, int buttonId, SheetState* sheet);
